Shader "Test/Pass Kinds" {
SubShader {
    GrabPass { }
    GrabPass { Name "grabbed" "_GrabTexture" Tags { "LightMode" = "Always" } }
    UsePass "Test/Unlit Color/BASE"
    Pass {
        Name "forward"
        Tags { "LightMode" = "ForwardBase" }
        BindChannels {
            Bind "vertex", vertex
            Bind "normal", normal
            Bind "texcoord", texcoord0
            Bind "tangent", ATTR0
            Bind "color", color
        }
        GpuProgramID 12
    }
}
}
