Shader "Test/Stencil Mask" {
SubShader {
    Tags { "Queue" = "Geometry-1" }
    Pass {
        ColorMask 0
        ZWrite Off
        Stencil {
            Ref 2
            ReadMask 255
            WriteMask [_StencilWrite]
            Comp Always
            Pass Replace
            Fail Keep
            ZFail Zero
            CompFront Equal
            PassFront IncrWrap
            CompBack NotEqual
            ZFailBack DecrSat
        }
    }
}
}
