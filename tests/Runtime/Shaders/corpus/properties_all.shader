Shader "Test/Properties" {
Properties {
    [HideInInspector] [hdr] _Tint ("Tint", Color) = (1, 1, 1, 1)
    [Header(Lighting)] _Gloss ("Gloss", Range(0.03, 1)) = 0.5
    _Scale ("Scale", Float) = 2
    _Offsets ("Offsets", Float) = (1, 2, 3, 4)
    _Axis ("Axis", Vector) = (0, 1, 0)
    [NoScaleOffset] [Normal] _BumpMap ("Normal Map", 2D) = "bump" {}
    [PerRendererData] [sRGB] _MainTex ("Base (RGB)", 2D) = "white" { TexGen SphereMap }
    _Cube ("Reflection", CUBE) = "" { }
    _Volume ("Volume", 3D) = "gray" {}
    _Rect ("Rect", RECT) = "black" {}
    _Anything ("Any", Any) = "white" {}
    _Count ("Count", Int) = -3
    [Gamma] _Level ("Level", Float) = .5
}
SubShader { Pass { } }
}
