Shader "Test/Line Directives" {
#line 100
SubShader {
    Pass {
        #warning this is a test warning
        ZTest Less
    }
}
}
