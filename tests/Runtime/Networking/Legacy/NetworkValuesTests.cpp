// The network layer's values: view IDs on the wire and as text, the state
// packer's delta rules, the view-ID batches, and the local-address and
// ping helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Networking/Legacy/ViewIDBatchAllocator.h"
#include "platform/netkit/BitStream.h"
#include "tests/support/Log/LogCapture.h"

using netkit::BitStream;

namespace
{
// Sets the prefix straight on the field because the factory takes only the number. Nothing is
// range-checked here, so a test can also build IDs that no wire form holds, such as prefix 32768.
NetworkViewID SceneView(uint32_t id, uint32_t prefix)
{
    NetworkViewID value = NetworkViewID::SceneID(id);
    value.m_LevelPrefix = prefix;
    return value;
}
} // namespace

// The cases sit on both sides of each limit. A short scene ID has 2 leading bits, 4 of prefix and
// 10 of number, so 1023 with prefix 15 still fits 16 bits. The wide form has 3 leading bits, 15 of
// prefix and 14 of number. Allocated IDs have no prefix, which leaves them 14 bits in the short
// form and 29 in the wide one.
TEST(NetworkViewIDWire, TakesTheFirstFormThatFits)
{
    struct Case
    {
        NetworkViewID id;
        int bits; // 0: not written
    } cases[] = {
        {SceneView(0, 0), 16},
        {SceneView(1023, 15), 16},
        {SceneView(1024, 15), 32},
        {SceneView(1023, 16), 32},
        {SceneView(16383, 32767), 32},
        {SceneView(16384, 0), 0},
        {SceneView(5, 32768), 0},
        {NetworkViewID::AllocatedID(16383), 16},
        {NetworkViewID::AllocatedID(16384), 32},
        {NetworkViewID::AllocatedID((1u << 29) - 1), 32},
        {NetworkViewID::AllocatedID(1u << 29), 0},
    };
    for (const Case& c : cases)
    {
        BitStream s;
        // An ID that fits no form must make Write return false and leave the stream untouched, so
        // the expected bit count for it is 0 rather than a partial write.
        EXPECT_EQ(c.id.Write(s), c.bits != 0) << c.id.ToString();
        EXPECT_EQ(s.GetNumberOfBitsUsed(), size_t(c.bits)) << c.id.ToString();
        if (!c.bits)
            continue;
        // A read that took too few or too many bits would leave the stream off this marker, so
        // getting it back shows that Read consumed the same width that Write produced.
        s.WriteBit(true); // something after it
        NetworkViewID back;
        // A stale number in the target shows that Read overwrites what was there instead of
        // relying on a fresh object.
        back.m_ID = 77;
        ASSERT_TRUE(back.Read(s)) << c.id.ToString();
        EXPECT_EQ(back, c.id) << c.id.ToString();
        bool after = false;
        EXPECT_TRUE(s.ReadBit(after));
        EXPECT_TRUE(after);
    }
}

TEST(NetworkViewIDWire, LeadingBitsFollowTheLayout)
{
    // Allocated 3 in 16 bits: 0, 1, then 14 bits of 3.
    BitStream s;
    NetworkViewID::AllocatedID(3).Write(s);
    EXPECT_EQ(s.GetData()[0], 0x40);
    EXPECT_EQ(s.GetData()[1], 0x03);
    // Scene 2 with prefix 1 in 16 bits: 0, 0, prefix 0001, ID 0000000010.
    BitStream t;
    SceneView(2, 1).Write(t);
    // The ten ID bits cross the byte boundary: 00, 0001 and the top two ID bits 00 make 0x04, and
    // the low eight bits 00000010 make 0x02.
    EXPECT_EQ(t.GetData()[0], 0x04);
    EXPECT_EQ(t.GetData()[1], 0x02);
}

TEST(NetworkViewIDWire, ShortStreamsFailAndClearTheID)
{
    BitStream s;
    // Fifteen bits are one fewer than the shortest form needs, so the read runs out whichever form
    // the leading bits announce. The ID starts as allocated 9 so that the clearing can be seen.
    s.WriteBitsValue(0x4000, 15);
    NetworkViewID id = NetworkViewID::AllocatedID(9);
    EXPECT_FALSE(id.Read(s));
    EXPECT_TRUE(id.IsUnassigned());
    // The wide form announced with only 16 bits.
    BitStream wide;
    wide.WriteBitsValue(0xA000, 16);
    EXPECT_FALSE(id.Read(wide));
    // The 64-bit form is taken without reading further.
    BitStream huge;
    // Two leading 1 bits announce this form, and 62 more bits bring it to 64. Only the success of
    // the read is checked, not the ID it leaves.
    huge.WriteBitsValue(3, 2);
    huge.WriteBitsValue(0, 62);
    EXPECT_TRUE(id.Read(huge));
}

TEST(NetworkViewIDText, SceneAndAllocatedForms)
{
    EXPECT_EQ(SceneView(3, 2).ToString(), "SceneID: 3 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::AllocatedID(51).ToString(), "AllocatedID: 51");
    EXPECT_TRUE(NetworkViewID().IsUnassigned());
    // The prefix takes part in the comparison: scene 3 under two different level prefixes is two
    // different views.
    EXPECT_NE(SceneView(3, 2), SceneView(3, 1));
}

// The packer ---------------------------------------------------------------

TEST(NetworkStatePacker, UnchangedValuesCostOneBitEachAndLeaveChangedClear)
{
    std::vector<uint8_t> first;
    BitStream s1;
    int32_t i = 7;
    int16_t h = -3;
    uint8_t b = 9;
    float f = 1.5f;
    bool flag = true;
    std::string text = "abc";
    {
        // Without a previous record there is nothing to compare with, so every value goes out and
        // is also noted in `first`, which serves as the baseline of the second packer.
        NetworkStatePacker packer(s1, &first, nullptr, 0, false);
        packer.Serialize(i);
        packer.Serialize(h);
        packer.Serialize(b);
        packer.Serialize(f);
        packer.Serialize(flag);
        packer.Serialize(text);
        EXPECT_TRUE(packer.HasChanged());
    }
    // Record: 4 + 2 + 1 + 4 + 1 + (4 + 3) bytes in host order.
    ASSERT_EQ(first.size(), 19u);
    // Values lie in the record in the order of the Serialize calls, with no gaps, so the first
    // four bytes are `i`. Baseline and packer must therefore use the same sequence of calls and
    // types.
    int32_t recorded = 0;
    std::memcpy(&recorded, first.data(), 4);
    EXPECT_EQ(recorded, 7);

    std::vector<uint8_t> second;
    BitStream s2;
    NetworkStatePacker packer(s2, &second, first.data(), int(first.size()), false);
    packer.Serialize(i);
    packer.Serialize(h);
    packer.Serialize(b);
    packer.Serialize(f);
    packer.Serialize(flag);
    packer.Serialize(text);
    EXPECT_FALSE(packer.HasChanged());
    // An unchanged value costs a 0 flag, but a bool is sent as its own value, since a flag before
    // it would cost as much as the bool itself.
    EXPECT_EQ(s2.GetNumberOfBitsUsed(), 6u); // five 0 bits and the bool's value bit
    // The new record is complete even though nothing was sent; otherwise it could not be the
    // baseline of the next update.
    EXPECT_EQ(second, first);
}

TEST(NetworkStatePacker, FloatAtExactlyTheLimitIsUnchangedAndDriftAddsUp)
{
    // Values a binary float holds exactly, so that the limit is exact too.
    const float limit = 0.25f;
    std::vector<uint8_t> record;
    float value = 1.0f;
    {
        BitStream s;
        NetworkStatePacker packer(s, &record, nullptr, 0, false);
        packer.Serialize(value, limit);
    }
    // Each value is compared with the last one sent, not with the one before it. From 1.0, the
    // value 1.25 differs by exactly 0.25 and stays unsent; 1.375 differs by 0.375 and becomes the
    // new baseline. Then 1.5 is only 0.125 away, and 1.75 is 0.375 away and is sent.
    struct Step
    {
        float value;
        bool sent;
    } steps[] = {{1.25f, false}, {1.125f, false}, {1.25f, false}, {1.375f, true}, {1.5f, false}, {1.75f, true}};
    float lastSent = 1.0f;
    for (const Step& step : steps)
    {
        BitStream s;
        std::vector<uint8_t> next;
        // Serialize takes a non-const reference because the same call also reads into the
        // variable, so the const step needs a copy.
        float v = step.value;
        NetworkStatePacker packer(s, &next, record.data(), int(record.size()), false);
        packer.Serialize(v, limit);
        EXPECT_EQ(packer.HasChanged(), step.sent) << step.value;
        if (step.sent)
            lastSent = step.value;
        float kept = 0;
        std::memcpy(&kept, next.data(), 4);
        EXPECT_EQ(kept, lastSent) << "the record keeps the last value sent";
        // The record just written becomes the baseline of the next step. Keeping the last sent
        // value in it is what lets small changes add up until they pass the limit.
        record.swap(next);
    }
}

TEST(NetworkStatePacker, SmallDriftIsSentOnceItPassesTheDefaultLimit)
{
    std::vector<uint8_t> record;
    float x = 0.0f;
    {
        BitStream s;
        NetworkStatePacker packer(s, &record, nullptr, 0, false);
        packer.Serialize(x);
    }
    int sends = 0, firstSend = -1;
    for (int step = 1; step <= 4; ++step)
    {
        // Multiplying from the step number avoids summing rounding errors, and doubling a float is
        // exact, so step two lands on 0.00001f itself and not just beside it.
        x = 0.000005f * float(step);
        BitStream s;
        std::vector<uint8_t> next;
        NetworkStatePacker packer(s, &next, record.data(), int(record.size()), false);
        packer.Serialize(x);
        if (packer.HasChanged())
        {
            ++sends;
            if (firstSend < 0)
                firstSend = step;
        }
        record.swap(next);
    }
    EXPECT_EQ(firstSend, 3) << "0.00001 after two steps is within the limit, the third step exceeds it";
    // The third step makes 0.000015 the new baseline, so the fourth, 0.00002, is only 0.000005
    // away and stays unsent.
    EXPECT_EQ(sends, 1);
}

TEST(NetworkStatePacker, ReadingMirrorsWritingInDeltaMode)
{
    Vector3f position(1, 2, 3);
    Quaternionf rotation(0, 0, 0, 1);
    NetworkViewID id = NetworkViewID::AllocatedID(60);
    std::string name = "player";
    uint8_t blob[4] = {1, 2, 3, 4};
    // Each side keeps its own record from round to round. Round 0 has no baseline and carries
    // everything; round 1 carries only the changed position, and the other values have to come
    // from the receiver's record.
    std::vector<uint8_t> sentRecord, receivedRecord;
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
            position.y = 5;
        BitStream wire;
        std::vector<uint8_t> nextSent;
        {
            int length = 4;
            NetworkStatePacker writer(wire, &nextSent, sentRecord.empty() ? nullptr : sentRecord.data(),
                                      int(sentRecord.size()), false);
            writer.Serialize(position);
            writer.Serialize(rotation);
            writer.Serialize(id);
            writer.Serialize(name);
            writer.Serialize(blob, length);
        }
        // The targets are new in each round, so a value that was not sent in round 1 can only be
        // right if the reader restored it from its record.
        Vector3f p;
        Quaternionf q;
        NetworkViewID readID;
        std::string readName;
        uint8_t readBlob[4] = {};
        int readLength = 4;
        std::vector<uint8_t> nextReceived;
        // The reader must make the same Serialize calls in the same order as the writer, because
        // nothing read here names the value that comes next.
        NetworkStatePacker reader(wire, &nextReceived, receivedRecord.empty() ? nullptr : receivedRecord.data(),
                                  int(receivedRecord.size()), true);
        reader.Serialize(p);
        reader.Serialize(q);
        reader.Serialize(readID);
        reader.Serialize(readName);
        reader.Serialize(readBlob, readLength);
        EXPECT_TRUE(reader.IsOK());
        EXPECT_EQ(p.y, position.y);
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_EQ(readID, id);
        EXPECT_EQ(readName, name);
        EXPECT_EQ(std::memcmp(readBlob, blob, 4), 0);
        // The next update is a difference against these records, so if they ever diverged, an
        // unchanged flag would stand for different values on the two sides.
        EXPECT_EQ(nextReceived, nextSent) << "both sides keep the same record";
        sentRecord.swap(nextSent);
        receivedRecord.swap(nextReceived);
    }
}

TEST(NetworkStatePacker, ReadingPastTheEndReportsNotOKAndKeepsPreviousValues)
{
    std::vector<uint8_t> previous;
    int32_t a = 11, b = 22;
    {
        BitStream s;
        NetworkStatePacker writer(s, &previous, nullptr, 0, false);
        writer.Serialize(a);
        writer.Serialize(b);
    }
    BitStream shortStream;
    // A set change bit and 33 make up the first value, and the stream ends there. The second value
    // lacks even its change bit, so 22 comes from the previous record, while `y` itself started at
    // 0.
    shortStream.WriteBit(true);
    shortStream.Write(int32_t(33));
    std::vector<uint8_t> next;
    int32_t x = 0, y = 0;
    NetworkStatePacker reader(shortStream, &next, previous.data(), int(previous.size()), true);
    reader.Serialize(x);
    reader.Serialize(y);
    EXPECT_FALSE(reader.IsOK());
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 22);
    // Plain mode: a failed read keeps the variable.
    BitStream empty;
    // This constructor takes no records, so a failed read has no earlier value to fall back on and
    // must leave the variable alone.
    NetworkStatePacker plain(empty, true);
    int32_t z = 5;
    plain.Serialize(z);
    EXPECT_FALSE(plain.IsOK());
    EXPECT_EQ(z, 5);
}

TEST(NetworkStatePacker, PlainModeWritesEveryValueInFull)
{
    BitStream s;
    NetworkStatePacker writer(s, false);
    bool t = true;
    int32_t n = 0x01020304;
    std::string text = "hi";
    writer.Serialize(t);
    writer.Serialize(n);
    writer.Serialize(text);
    EXPECT_TRUE(writer.HasChanged());
    // The bool takes 1 bit, the integer 32, and the string a 16-bit length and two 8-bit
    // characters. There are no change bits, as there is no baseline to be unchanged from.
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u + 32u + 16u + 16u);
    NetworkStatePacker reader(s, true);
    bool rt = false;
    int32_t rn = 0;
    std::string rtext;
    reader.Serialize(rt);
    reader.Serialize(rn);
    reader.Serialize(rtext);
    EXPECT_TRUE(rt);
    EXPECT_EQ(rn, n);
    EXPECT_EQ(rtext, "hi");
    EXPECT_TRUE(reader.IsOK());
}

// View-ID batches ------------------------------------------------------------------

TEST(ViewIDBatchAllocator, ServerAndClientAnswerOwners)
{
    ViewIDBatchAllocator server;
    // The first argument is the batch size. An ID's batch is its number divided by 50, rounded
    // down, so batch 0 holds 0 to 49 and batch 2 holds 100 to 149.
    server.Initialize(50, 100, 0, 0);
    EXPECT_EQ(server.AllocateBatch(1), 0);
    EXPECT_EQ(server.AllocateBatch(1), 1);
    EXPECT_EQ(server.AllocateBatch(2), 2);
    EXPECT_EQ(server.FindOwner(NetworkViewID::AllocatedID(49)), 1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::AllocatedID(100)), 2);
    // ID 150 falls in batch 3, which was never allocated, so it has no owner. The scene ID with
    // the same number below belongs to player 0, because scene IDs do not go through batches.
    EXPECT_EQ(server.FindOwner(NetworkViewID::AllocatedID(150)), -1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::SceneID(150)), 0);
    EXPECT_EQ(server.BatchCountOf(1), 2);

    ViewIDBatchAllocator client;
    // The last argument is the player the allocator acts for. A client knows only the batches fed
    // to it: 120 lies in its batch 2 and is its own, while 20 lies in batch 0 and is put down to
    // player 0.
    client.Initialize(50, 100, 0, 2);
    client.FeedBatch(2);
    EXPECT_EQ(client.FindOwner(NetworkViewID::AllocatedID(120)), 2);
    EXPECT_EQ(client.FindOwner(NetworkViewID::AllocatedID(20)), 0);
    EXPECT_EQ(client.AvailableIDCount(), 50);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::AllocatedID(100));
    EXPECT_EQ(client.AvailableIDCount(), 49);
    // A batch size of 0 puts every ID in batch 0.
    ViewIDBatchAllocator zero;
    zero.Initialize(0, 100, 0, 0);
    zero.AllocateBatch(4);
    EXPECT_EQ(zero.FindOwner(NetworkViewID::AllocatedID(12345)), 4);
}

TEST(ViewIDBatchAllocator, IDZeroIsNeverHandedOut)
{
    ViewIDBatchAllocator client;
    // With two IDs to a batch, batch 0 holds only 0 and 1. As 0 is skipped, one usable ID remains,
    // and the second request finds nothing and returns an unassigned ID.
    client.Initialize(2, 1, 0, 1);
    client.FeedBatch(0);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::AllocatedID(1));
    EXPECT_TRUE(client.AllocateViewID().IsUnassigned());
}

// Helpers ----------------------------------------------------------------------------

TEST(NetworkHelpers, EchoRequestLayoutAndChecksum)
{
    uint8_t packet[64];
    BuildEchoRequest(packet);
    // Type 8 with code 0 is an ICMP echo request. The identifier and sequence number in bytes 4 to
    // 7 stay zero, so they add nothing to the checksum.
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[4] | packet[5] | packet[6] | packet[7], 0);
    for (int i = 8; i < 64; ++i)
        ASSERT_EQ(packet[i], 'X');
    // Worked by hand in network order: 0x0800 + 28 x 0x5858 = 0x9B1A0,
    // folded 0xB1A9, complement 0x4E56.
    uint16_t stored = uint16_t(packet[2] << 8 | packet[3]);
    EXPECT_EQ(stored, 0x4E56);
    // The checksum over a packet that holds its checksum is 0.
    EXPECT_EQ(InternetChecksum(packet, 64), 0);
    // An odd last byte is added alone (words in this machine's order).
    uint8_t odd[3] = {0x01, 0x02, 0x03};
    // On a little-endian machine the first two bytes form the word 0x0201. Adding 0x03 gives
    // 0x0204, whose complement is 0xFDFB.
    uint16_t expected = uint16_t(~uint16_t(0x0201 + 0x03));
    EXPECT_EQ(InternetChecksum(odd, 3), expected);
}

TEST(NetworkHelpers, PingWithoutAddressReportsAndStaysUndone)
{
    LogCapture log;
    PingTime* ping = new PingTime("");
    ping->Retain(); // the test's own reference
    // Called directly and not on a thread of its own, so whatever it has to report is in place
    // when it returns.
    PingThreadMain(ping);
    EXPECT_FALSE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_TRUE(log.Contains("No IP present in PingTime structure."));
    ping->Release();
}

TEST(NetworkHelpers, PingOfLoopbackEndsWithATimeOrAClearRefusal)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    PingTime* ping = new PingTime("127.0.0.1");
    ping->Retain();
    PingThreadMain(ping);
    // Whether an unprivileged process may open an ICMP socket depends on the system, so both
    // outcomes are accepted. Without a time, the log must show that creating the socket failed for
    // lack of permission; no other failure passes.
    if (ping->IsDone())
        EXPECT_GE(ping->GetTime(), 0) << "the system allows datagram ICMP sockets: loopback answers";
    else
    {
        EXPECT_EQ(ping->GetTime(), -1);
        bool refused = false;
        for (const std::string& line : log.ConsoleLines())
            refused |= line.find("Ping: Error creating socket") != std::string::npos &&
                       (line.find("not permitted") != std::string::npos ||
                        line.find("Permission denied") != std::string::npos);
        EXPECT_TRUE(refused) << "the refusal names its reason";
    }
    ping->Release();
}

TEST(NetworkHelpers, LocalAddresses)
{
    char buffer[kMaxLocalIPv4Addresses * kLocalIPv4SlotBytes];
    int count = EnumerateLocalIPv4Addresses(buffer);
    // A machine with no interface besides loopback may report none, since loopback is left out of
    // the list.
    EXPECT_GE(count, 0);
    EXPECT_LE(count, 10);
    for (int i = 0; i < count; ++i)
    {
        // Each address is zero-terminated text at the start of its own fixed-size slot. Parsing it
        // and printing it back must give the same text, which rules out cut-off or padded
        // addresses.
        std::string slot(buffer + i * kLocalIPv4SlotBytes);
        EXPECT_NE(slot, "127.0.0.1");
        EXPECT_EQ(netkit::SystemAddress::FromText(slot.c_str(), 0).ToString(false), slot);
    }
    std::string local = GetLocalIP();
    EXPECT_FALSE(local.empty());
    EXPECT_NE(netkit::SystemAddress::FromText(local.c_str(), 0).binaryAddress, 0xFFFFFFFFu);
}

TEST(NetworkHelpers, ResolveOnceLeavesASetAddressAndReportsFailures)
{
    LogCapture log;
    netkit::SystemAddress set = netkit::SystemAddress::FromText("10.0.0.1", 5);
    // The address is already set, so the host name is not looked up; otherwise "localhost" would
    // have replaced 10.0.0.1.
    EXPECT_TRUE(ResolveServerAddressOnce(set, "localhost", "unused"));
    EXPECT_EQ(set.ToString(), "10.0.0.1:5");
    // A zero address marks one still to be resolved. The lookup fills in only the address and
    // keeps the port.
    netkit::SystemAddress unset(0, 23466);
    EXPECT_TRUE(ResolveServerAddressOnce(unset, "localhost", "unused"));
    EXPECT_EQ(unset.ToString(), "127.0.0.1:23466");
    netkit::SystemAddress missing(0, 1);
    // The .invalid domain is reserved and never resolves, so this fails on any properly configured
    // network. The caller's own text is what gets logged.
    EXPECT_FALSE(ResolveServerAddressOnce(missing, "no.such.host.invalid", "Cannot resolve it"));
    EXPECT_TRUE(log.Contains("Cannot resolve it"));
}
