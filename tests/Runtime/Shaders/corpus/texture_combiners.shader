Shader "Test/Combiners" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader {
    Pass {
        SetTexture [_MainTex] { combine texture }
        SetTexture [_MainTex] { combine texture + previous, previous alpha }
        SetTexture [_MainTex] { combine previous - texture }
        SetTexture [_MainTex] { combine texture * primary alpha double }
        SetTexture [_MainTex]
    }
}
}
