// Compute on llvmpipe at the ES 3.1 level: a dispatch writes a compute
// buffer the CPU reads back, with exactly the memory barriers the reads need.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kDoubleAndAddOne = "#version 310 es\n"
                                     "layout(local_size_x = 4) in;\n"
                                     "layout(std430, binding = 0) buffer Data { uint v[]; };\n"
                                     "void main() { uint i = gl_GlobalInvocationID.x; v[i] = v[i] * 2u + 1u; }\n";

std::vector<GLbitfield> gComputeBarriers;
decltype(&::glMemoryBarrier) gRealMemoryBarrier;

class ComputeGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        device_ = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(device_->Init(3));
        ASSERT_TRUE(device_->HasComputeShaders());
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        gComputeBarriers.clear();
        gRealMemoryBarrier = device_->Layer().gl.glMemoryBarrier;
        device_->Layer().gl.glMemoryBarrier = [](GLbitfield bits)
        {
            gComputeBarriers.push_back(bits);
            gRealMemoryBarrier(bits);
        };
    }
    void TearDown() override
    {
        device_->DestroyComputeProgram(program_);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device_.reset();
    }
    void* compile(const char* text)
    {
        return device_->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    std::unique_ptr<GfxDeviceGLES> device_;
    void* program_ = nullptr;
};

TEST_F(ComputeGLESTest, DispatchedWritesAreReadBehindTheBarriersTheyNeed)
{
    program_ = compile(kDoubleAndAddOne);
    ASSERT_NE(program_, nullptr);
    const ComputeBufferID id = device_->CreateComputeBufferID();
    device_->CreateComputeBuffer(id, 16, 4, 0);
    std::vector<uint32_t> values(16);
    for (uint32_t i = 0; i < 16; ++i)
        values[i] = i;
    device_->SetComputeBufferData(id, values.data(), values.size() * 4);
    device_->BindComputeBufferGLES(id, 0, kNoComputeCounter, false, true, true);
    device_->DispatchComputeProgram(program_, 4, 1, 1);

    std::vector<uint32_t> read(16, 0);
    device_->GetComputeBufferData(id, read.data(), read.size() * 4);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(read[i], 2 * i + 1) << i;
    // The dispatch reads the uploaded data through storage (one storage
    // barrier); the CPU read of what it wrote needs the buffer-update
    // barrier once, a second read of the same data none.
    const GLbitfield storage = GL_SHADER_STORAGE_BARRIER_BIT, update = GL_BUFFER_UPDATE_BARRIER_BIT;
    EXPECT_EQ(gComputeBarriers, (std::vector<GLbitfield>{storage, update}));
    device_->GetComputeBufferData(id, read.data(), read.size() * 4);
    EXPECT_EQ(gComputeBarriers.size(), 2u);

    // A second dispatch reading what the first wrote waits on the storage
    // barrier, and only on that; reading its result back on the update one.
    device_->BindComputeBufferGLES(id, 0, kNoComputeCounter, false, true, true);
    device_->DispatchComputeProgram(program_, 4, 1, 1);
    device_->GetComputeBufferData(id, read.data(), read.size() * 4);
    EXPECT_EQ(read[3], 15u);
    EXPECT_EQ(gComputeBarriers, (std::vector<GLbitfield>{storage, update, storage, update}));
    device_->DestroyComputeBuffer(id);
}

TEST_F(ComputeGLESTest, ProgramsThatDoNotBuildGiveNoHandle)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Compiles, but links against a function nobody defines.
    EXPECT_EQ(compile("#version 310 es\nlayout(local_size_x = 1) in;\nvoid f();\nvoid main() { f(); }\n"), nullptr);
    EXPECT_EQ(log.Count("ERROR: Unable to link compute shader!"), 1u);
    EXPECT_EQ(compile("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { nonsense; }\n"), nullptr);
}

TEST_F(ComputeGLESTest, RandomWriteTargetsStayWithinTheirEightSlots)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    device_->SetRandomWriteTargetBuffer(8, 1);
    EXPECT_EQ(log.Count("Random write target index out of bounds"), 1u);
    EXPECT_FALSE(device_->HasActiveRandomWriteTargets());
    device_->SetRandomWriteTargetBuffer(7, 1);
    EXPECT_TRUE(device_->HasActiveRandomWriteTargets());
    device_->ClearRandomWriteTargets();
    EXPECT_FALSE(device_->HasActiveRandomWriteTargets());
}

} // namespace
