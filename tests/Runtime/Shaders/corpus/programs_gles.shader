Shader "Test/Programs" {
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "SHADOWS_OFF" "TEST_CUSTOM_KEYWORD" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Float 5 [_Cutoff]
                VectorInt 6 [_Counts] 2
                "#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif"
            }
            SubProgram "gles3 " {
                GpuProgramIndex 3
            }
            SubProgram "metal " {
                ConstBuffer "$Globals" 96
                Matrix 0 [glstate_matrix_mvp]
                Vector 64 [_Color] 3
                BindCB "$Globals" 0
                SetBuffer 1 [_Particles]
                SetTexture 0 [_MainTex] 2D 1
                SetTexture [_BumpMap] 2D
                "metal source"
            }
            SubProgram {
                GpuProgramIndex 7
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
                "#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif"
            }
        }
    }
}
}
