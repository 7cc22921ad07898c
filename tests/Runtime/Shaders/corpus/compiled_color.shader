// A flat colour from compiled programs: both stages are records of the
// asset's compiled block, found by index.
Shader "Test/Compiled Color" {
Properties {
    _Color ("Main Color", Color) = (1, 0, 0, 1)
}
SubShader {
    Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
    Pass {
        Name "Base"
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram { GpuProgramIndex 0 } }
        Program "fp" { SubProgram { GpuProgramIndex 1 } }
    }
}
Fallback Off
}
