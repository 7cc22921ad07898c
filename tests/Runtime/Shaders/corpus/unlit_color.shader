// A flat colour, nothing else.
Shader "Test/Unlit Color" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
}
SubShader {
    Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "Base"
        ZWrite On
        ZTest LEqual
        Cull Back
        Color [_Color]
    }
}
Fallback Off
}
