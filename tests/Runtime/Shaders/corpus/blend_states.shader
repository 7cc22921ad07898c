Shader "Test/Blend States" {
Properties { _SrcBlend ("Src", Float) = 1  _DstBlend ("Dst", Float) = 0 }
SubShader {
    Pass {
        Blend SrcAlpha OneMinusSrcAlpha
        BlendOp Add
        ColorMask RGB
        AlphaTest Greater 0.5
        Offset -1, -1
    }
    Pass {
        Blend [_SrcBlend] [_DstBlend], One Zero
        BlendOp RevSub, Max
        ColorMask 0
        ZTest Off
        Cull Off
        AlphaToMask On
    }
    Pass {
        Blend Off
        ColorMask Off
        ZTest [_ZTestMode]
        Lighting On
        SeparateSpecular Off
        AlphaTest On 0.25
    }
}
}
