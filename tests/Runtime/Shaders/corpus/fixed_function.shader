/* Fixed-function material, fog and texture stages.
   /* nested comment */ still a comment */
Shader "Test/Fixed Function" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _MainTex ("Texture", 2D) = "white" {}
    _Detail ("Detail", 2D) = "gray" {}
}
SubShader {
    Pass {
        Material {
            Diffuse [_Color]
            Ambient (0.2, 0.2, 0.2, 1)
            Specular (1, 1, 1)
            Emission (0, 0, 0, 0)
            Shininess 0.7
        }
        Lighting On
        SeparateSpecular On
        ColorMaterial AmbientAndDiffuse
        Fog { Mode Linear Color (0.5, 0.5, 0.5, 1) Range 10, 100 Density 0.1 }
        SetTexture [_MainTex] { combine texture * primary, texture }
        SetTexture [_Detail] {
            constantColor (1, 1, 1, 0.5)
            combine previous lerp(constant) texture double
        }
        SetTexture [_Detail] { combine one - texture + previous quad }
        SetTexture [_MainTex] { Matrix [kovex_LightmapMatrix] combine previous * texture + constant }
    }
}
}
