// JPEG decoding through libjpeg (libjpeg-turbo's 6b interface): input in
// 64 KiB chunks through the read callback, an end-of-image marker supplied
// after the data ends, output in RGB or one of the extended RGBA, ARGB, BGR
// and BGRA orders. libjpeg's errors print their message and jump back here.
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "Runtime/Textures/ImageDecoder.h"

namespace
{
constexpr size_t kJpegInputChunk = 65536;
// Every scan of a progressive file walks the whole picture again, and a scan
// can cost a few bytes: a file of thousands of repeated scans would take
// minutes. Real files have a dozen or two.
constexpr int kMaxJpegScans = 100;

// The standard manager must stay the first member: libjpeg hands back a pointer to it, which the
// callbacks cast to the whole struct.
struct JpegErrorManager
{
    jpeg_error_mgr standard;
    jmp_buf jump;
};

// The manager comes first for the same kind of cast from info->src. The 2 spare bytes hold the end
// marker when a read stops just short of a full chunk.
struct JpegSource
{
    jpeg_source_mgr manager;
    ImageDecoderReadFunction read;
    void* readUserData;
    JOCTET buffer[kJpegInputChunk + 2];
};

// libjpeg requires that error_exit does not return, so this jumps to the setjmp made last, in
// ReadHeader or DecodeImage.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void JpegSourceNothing(j_decompress_ptr) {}

// Installed as the progress monitor, which libjpeg calls while it works through the scans. Scan
// 101 ends the decoding through the same jump as an error, without a message.
void JpegLimitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// A read shorter than a chunk counts as the end of the data. Later calls still supply at least the
// 2 marker bytes, so the buffer is never left empty and returning TRUE is always right.
boolean JpegFill(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t n = source->read(source->readUserData, source->buffer, kJpegInputChunk);
    if (n < kJpegInputChunk)
    {
        // The end of the data: an end-of-image marker after it.
        source->buffer[n] = 0xFF;
        source->buffer[n + 1] = JPEG_EOI;
        n += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = n;
    return TRUE;
}

// Skipping 70000 bytes with 10 buffered takes 10, then a full 65536, then 4454 of the next chunk.
// Beyond the end the marker bytes are used up instead, so the loop still finishes.
void JpegSkip(j_decompress_ptr info, long count)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    while (count > 0)
    {
        if (source->manager.bytes_in_buffer == 0)
            JpegFill(info);
        const size_t step = std::min(size_t(count), source->manager.bytes_in_buffer);
        source->manager.next_input_byte += step;
        source->manager.bytes_in_buffer -= step;
        count -= long(step);
    }
}
}

// Kept between ReadHeader and DecodeImage. info points at error and progress, so the three must
// live and die together.
struct JpegDecoderState
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    bool created = false;
};

JpegDecoder::JpegDecoder() = default;
JpegDecoder::~JpegDecoder()
{
    Release();
}

// These are the formats the switch in DecodeImage accepts. The two lists must be changed together.
bool JpegDecoder::CanDecodeInto(TextureFormat f)
{
    return f == kTexFormatRGB24 || f == kTexFormatRGBA32 || f == kTexFormatARGB32 || f == kTexFormatBGR24 ||
           f == kTexFormatBGRA32;
}

// May be called at any time, also twice. Destroying the decompressor also frees the source and its
// buffer, which come from libjpeg's permanent pool.
void JpegDecoder::Release()
{
    if (m_State == nullptr)
        return;
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->info);
    delete m_State;
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    Release();
    m_State = new JpegDecoderState();
    std::memset(&m_State->info, 0, sizeof(m_State->info));
    jpeg_decompress_struct& info = m_State->info;
    // The error handler has to be in place before jpeg_create_decompress, which can already report
    // an error.
    info.err = jpeg_std_error(&m_State->error.standard);
    m_State->error.standard.error_exit = JpegErrorExit;
    // Errors in the libjpeg calls below land here. If creation itself fails, created is still
    // false and Release skips the destroy call. The branch uses only members, since locals changed
    // after setjmp may have lost their values.
    if (m_Read == nullptr || setjmp(m_State->error.jump))
    {
        Fail();
        Release();
        return;
    }
    jpeg_create_decompress(&info);
    m_State->created = true;
    // Taken from the permanent pool because DecodeImage goes on reading through it after this
    // method returns.
    JpegSource* source = static_cast<JpegSource*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->manager.init_source = JpegSourceNothing;
    source->manager.fill_input_buffer = JpegFill;
    source->manager.skip_input_data = JpegSkip;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = JpegSourceNothing;
    source->read = m_Read;
    source->readUserData = m_ReadUserData;
    info.src = &source->manager;
    std::memset(&m_State->progress, 0, sizeof(m_State->progress));
    m_State->progress.progress_monitor = JpegLimitScans;
    info.progress = &m_State->progress;
    // The init callback does nothing, so the first chunk is loaded here. This also sets the
    // manager's pointer and byte count.
    JpegFill(&info);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_height == 0 || info.image_width == 0)
    {
        Fail();
        Release();
        return;
    }
    // Each 8x8 block of the first component costs at least one bit.
    const uint64_t pixels = uint64_t(info.image_width) * info.image_height;
    // At one bit per 64 pixels a byte covers at most 512 pixels, and 65536 more are allowed as
    // slack. 1000 bytes may claim 577536 pixels, so 759 x 759 passes and 760 x 760 fails. A hint
    // of 0 skips this test.
    const size_t bytes = SourceSizeHint();
    if (info.image_width > unsigned(kMaxDecodedImageSide) || info.image_height > unsigned(kMaxDecodedImageSide) ||
        (bytes > 0 && pixels > uint64_t(bytes) * 512 + 65536))
    {
        Fail();
        Release();
        return;
    }
    m_Width = int(info.image_width);
    m_Height = int(info.image_height);
}

// Needs a successful ReadHeader. Once past the first check every path releases the state, so a
// second decode needs the header read again.
void JpegDecoder::DecodeImage(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Error || m_State == nullptr)
        return;
    J_COLOR_SPACE space;
    int bytesPerPixel = 4;
    switch (format)
    {
    case kTexFormatRGB24:
        space = JCS_RGB, bytesPerPixel = 3;
        break;
    case kTexFormatRGBA32:
        space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        space = JCS_EXT_BGR, bytesPerPixel = 3;
        break;
    case kTexFormatBGRA32:
        space = JCS_EXT_BGRA;
        break;
    default:
        Fail();
        Release();
        return;
    }
    // The row must hold a full line of pixels: a width of 100 in RGB24 needs at least 300 bytes.
    if (destination == nullptr || int64_t(rowBytes) < int64_t(m_Width) * bytesPerPixel)
    {
        Fail();
        Release();
        return;
    }
    jpeg_decompress_struct& info = m_State->info;
    // A new jump point is needed because the one set in ReadHeader became invalid when that method
    // returned.
    if (setjmp(m_State->error.jump))
    {
        Fail();
        Release();
        return;
    }
    // Set after the header, which fills in a default, and before the start, which fixes the output
    // format.
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height)
    {
        const int row = int(info.output_scanline);
        // With flip, scanline 0 of a picture 4 high goes to row 3, the last in memory.
        JSAMPROW target = destination + int64_t(flip ? m_Height - 1 - row : row) * rowBytes;
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    Release();
}
