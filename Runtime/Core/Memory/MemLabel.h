// Memory labels: the small number passed with every engine allocation and
// free. It picks the allocator that serves the request, groups memory in the
// statistics and names the owner in the out-of-memory report.
//
// The numbering is fixed: stored objects, the manager's routing table and
// every call site rely on the numbers. Labels 0-120 are the fixed labels
// below; 121-632 select one of the manager's 512 custom allocator slots.
#pragma once

#include <cstdint>

enum class MemLabel : int32_t
{
    TempLabels = 0,
    TempAlloc = 1,
    TempJobAlloc = 2,
    TempOverflow = 3,
    RegularLabels = 4,
    Default = 5,
    Permanent = 6,
    NewDelete = 7,
    MallocFree = 8,
    Thread = 9,
    PVS = 10,
    Manager = 11,
    DynamicGeometry = 12,
    VertexData = 13,
    ImmediateGeometry = 14,
    Geometry = 15,
    BatchedGeometry = 16,
    Particles = 17,
    Texture = 18,
    Shader = 19,
    Material = 20,
    TextureCache = 21,
    GfxDevice = 22,
    GfxThread = 23,
    Animation = 24,
    Audio = 25,
    AudioData = 26,
    AudioProcessing = 27,
    AudioTemp = 28,
    FMOD = 29,
    FMODStream = 30,
    FMODSample = 31,
    FMODExtraDSP = 32,
    Font = 33,
    Physics = 34,
    Physics2D = 35,
    Serialization = 36,
    Input = 37,
    IO = 38,
    IO2 = 39,
    ThreadStack = 40,
    JobScheduler = 41,
    TextAsset = 42,
    GarbageCollector = 43,
    GLib = 44,
    GLibImage = 45,
    Mono = 46,
    MonoCode = 47,
    ScriptingNativeRuntime = 48,
    BaseObject = 49,
    Resource = 50,
    Renderer = 51,
    Transform = 52,
    File = 53,
    Network = 54,
    WebCam = 55,
    Profiler = 56,
    MemoryProfiler = 57,
    MemoryProfilerString = 58,
    Culling = 59,
    Skinning = 60,
    Terrain = 61,
    TerrainPhysics = 62,
    Shadow = 63,
    STL = 64,
    String = 65,
    StaticString = 66,
    DynamicArray = 67,
    UTF16String = 68,
    Utility = 69,
    Curl = 70,
    PoolAlloc = 71,
    AI = 72,
    AssetServerCache = 73,
    TypeTree = 74,
    ScriptManager = 75,
    Substance = 76,
    Sprites = 77,
    GI = 78,
    Corvel = 79,
    ClusterRenderer = 80,
    ClusterInput = 81,
    Director = 82,
    GPUMemory = 83,
    CloudService = 84,
    WebRequest = 85,
    VR = 86,
    SceneManager = 87,
    MessageLoop = 88,
    EditorGui = 89,
    EditorUtility = 90,
    VersionControl = 91,
    UndoBuffer = 92,
    Undo = 93,
    AssetDatabase = 94,
    StreamingManager = 95,
    PreviewImage = 96,
    AssetImporter = 97,
    RestService = 98,
    FBXImporter = 99,
    EditorGi = 100,
    Yaml = 101,
    // 102 has no name; nothing allocates under it.
    CADImporter = 103,
    KovexConnect = 104,
    WebViewCallback = 105,
    PS3VideoMemory = 106,
    PS3RingBuffers = 107,
    PS3RSXBuffers = 108,
    PS3DelayedRelease = 109,
    PSP2GXMBuffers = 110,
    PSP2GXMVertexData = 111,
    PS4ShaderUcode = 112,
    WinRTTLS = 113,
    XboxOneGpuMemory = 114,
    GIS = 115,
    WiiUMP4 = 116,
    CafeOSDynLoad = 117,
    InvalidAlloc = 118,
    SketchUp = 119,
    EditorMetric = 120,
};

// Fixed labels 0..120.
constexpr int32_t kMemLabelCount = 121;
// Labels kMemLabelFirstCustom.. select the manager's custom allocator slots.
constexpr int32_t kMemLabelFirstCustom = kMemLabelCount;
constexpr int32_t kMemLabelCustomSlotCount = 512;
constexpr int32_t kMemLabelEnd = kMemLabelFirstCustom + kMemLabelCustomSlotCount;

constexpr int32_t MemLabelNumber(MemLabel label)
{
    return static_cast<int32_t>(label);
}
constexpr MemLabel MemLabelFromNumber(int32_t number)
{
    return static_cast<MemLabel>(number);
}
constexpr bool IsCustomMemLabel(MemLabel label)
{
    return MemLabelNumber(label) >= kMemLabelFirstCustom && MemLabelNumber(label) < kMemLabelEnd;
}
// The custom slot a label above 120 selects (label 121 is slot 0).
constexpr MemLabel CustomMemLabel(int32_t slot)
{
    return MemLabelFromNumber(kMemLabelFirstCustom + slot);
}

// The label's name as the statistics and the out-of-memory report print it:
// "Custom" above 120, "" for the unnamed label 102 and for negative numbers.
const char* GetMemLabelName(MemLabel label);
