Shader "Test/Categories" {
Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Blend SrcAlpha One
    Category {
        ZWrite Off
        SubShader {
            Tags { "Queue" = "Overlay" "PreviewType" = "Plane" }
            LOD 200
            Pass { Cull Off }
        }
    }
    SubShader {
        LOD 100
        Pass { }
    }
}
Dependency "BaseMapShader" = "Test/Unlit Color"
CustomEditor "TestShaderGUI"
Fallback "Test/Unlit Color", 1
}
