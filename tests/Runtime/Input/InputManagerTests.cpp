/*
 * Exercises the input manager from key names and default axes through per-frame updates to
 * storage. Most tests set key, mouse or joystick state on the fixture's manager, run ProcessInput
 * to turn that state into axis values, and then query the axes by index or by name.
 * ClearFrameState ends a frame, so anything that lasts one frame has to be read before it. The
 * storage tests write a manager to bytes and read them into new managers, once directly and once
 * guided by a type tree. The index-based checks rely on the order of the default axes: 0 is the
 * keyboard "Horizontal", 9 and 10 are the joystick pair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Input/InputTestSupport.h"

namespace
{
InputAxis& AxisAt(InputManager& input, size_t index)
{
    return input.m_Axes.at(index);
}

// Serializes the manager into a byte array by handing it a write transfer. The same
// VirtualRedirectTransfer call serves writing, both ways of reading and building the type tree;
// the transfer type decides which of them happens.
dynamic_array<uint8_t> Written(InputManager& input)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempLabels);
    MemoryCacheWriter sink(bytes);
    StreamWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(sink);
    input.VirtualRedirectTransfer(transfer);
    // The writer is completed before the bytes are returned. A failure here marks the test as
    // failed but still returns what was written.
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Reads the bytes in the manager's current layout, without a type tree. The result is the reader's
// end position, which callers compare with bytes.size() to show that the manager consumed exactly
// what was written.
size_t StreamRead(InputManager& input, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer(0, MemLabel::BaseObject);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    input.VirtualRedirectTransfer(transfer);
    return transfer.GetCachedReader().End();
}

// Reads the bytes by the layout described in the stored tree instead of the current one. The tree
// has to describe these same bytes; its version number is what lets a test present them as older
// data.
void SafeRead(InputManager& input, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer transfer;
    transfer.SetupRead(stored.Root(), 0, bytes.size(), 0, MemLabel::BaseObject);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    input.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().End();
}

// Fills the tree from the manager's own transfer code; no data bytes are involved.
void TypeTreeOf(InputManager& input, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0);
    input.VirtualRedirectTransfer(transfer);
}

// Holds a factory-made manager for one scope and destroys it at the end, so a test can create
// several targets beside the fixture's manager without registering them as the global one.
struct ManagerFromFactory
{
    ManagerFromFactory()
        : manager(dynamic_cast<InputManager*>(
              Object::Produce(kClassInputManager, 0, MemLabel::BaseObject, kCreateObjectDefault)))
    {
    }
    ~ManagerFromFactory() { DestroySingleObject(manager); }
    InputManager* manager;
};

TEST(KeyNames, TableAndLookups)
{
    struct Case
    {
        const char* name;
        int code;
    };
    // Joystick buttons lie in blocks of 20 from 330: a button of any joystick is 330 + button, one
    // of a numbered joystick is 330 + 20 * joystick + button. Joystick 2 button 5 gives 330 + 40 +
    // 5 = 375, and joystick 11 button 19 gives 569, the highest code in this table.
    const Case cases[] = {{"backspace", 8},
                          {"space", 32},
                          {"!", 33},
                          {"0", 48},
                          {"[", 91},
                          {"a", 97},
                          {"z", 122},
                          {"delete", 127},
                          {"world 95", 255},
                          {"[9]", 265},
                          {"[+]", 270},
                          {"page down", 281},
                          {"f15", 296},
                          {"undo", 322},
                          {"mouse 6", 329},
                          {"joystick button 19", 349},
                          {"joystick 1 button 0", 350},
                          {"joystick 2 button 5", 375},
                          {"joystick 11 button 19", 569}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
    }
    // Names match by exact case, and a name that is not found gives 0. "Space" and "A" therefore
    // fail although "space" and "a" exist.
    EXPECT_EQ(StringToKey("Space"), 0);
    EXPECT_EQ(StringToKey(""), 0);
    EXPECT_EQ(StringToKey("A"), 0);
    EXPECT_EQ(KeyToString(37), "");
    EXPECT_EQ(KeyToString(65), "");
    EXPECT_EQ(KeyToString(570), "");
    EXPECT_EQ(KeyToString(-1), "");
}

TEST_F(InputFixture, DefaultAxesAreTheEighteenOfTheTable)
{
    // One expected axis. Rows are compared with m_Axes by position, not by name, because names
    // repeat: "Horizontal" stands at 0 for the keys and again at 9 for the joystick.
    struct Row
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    };
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left shift", "", "mouse 2", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "return", "", "joystick button 0", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "enter", "", "space", 1000, 0.001f, 1000, false, false, 0},
        {"Cancel", 0, "escape", "", "joystick button 1", 1000, 0.001f, 1000, false, false, 0},
    };
    // A wrong count has to stop the test here, since the loop below indexes m_Axes up to the
    // length of the table.
    ASSERT_EQ(input->m_Axes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = AxisAt(*input, i);
        EXPECT_EQ(std::string(axis.GetName().c_str()), row.name) << i;
        EXPECT_EQ(axis.type, row.type) << i;
        EXPECT_EQ(KeyToString(axis.positiveButton), row.positive) << i;
        EXPECT_EQ(KeyToString(axis.negativeButton), row.negative) << i;
        EXPECT_EQ(KeyToString(axis.altPositiveButton), row.altPositive) << i;
        EXPECT_EQ(axis.gravity, row.gravity) << i;
        EXPECT_EQ(axis.dead, row.dead) << i;
        EXPECT_EQ(axis.sensitivity, row.sensitivity) << i;
        EXPECT_EQ(axis.snap, row.snap) << i;
        EXPECT_EQ(axis.invert, row.invert) << i;
        EXPECT_EQ(axis.axis, row.axis) << i;
        EXPECT_EQ(axis.joyNum, 0) << i;
    }
}

TEST_F(InputFixture, KeyAxisRisesWithSensitivityAndFallsWithGravity)
{
    const int right = StringToKey("right");
    const int left = StringToKey("left");
    SetDeltaTime(0.02f);
    input->SetKeyState(right, true);
    // Each frame adds sensitivity * delta time, 3 * 0.02 = 0.06, while the raw value is 1 from the
    // first frame on.
    const float rising[] = {0.06f, 0.12f, 0.18f, 0.24f, 0.3f};
    for (float want : rising)
    {
        input->ProcessInput();
        input->ClearFrameState();
        EXPECT_NEAR(AxisAt(*input, 0).GetValue(), want, 1e-6f);
        EXPECT_EQ(AxisAt(*input, 0).GetValueRaw(), 1.0f);
    }
    input->SetKeyState(right, false);
    // The fall uses gravity in place of sensitivity. Both are 3 on this axis, so the steps are
    // again 0.06.
    for (float want : {0.24f, 0.18f, 0.12f, 0.06f})
    {
        input->ProcessInput();
        input->ClearFrameState();
        EXPECT_NEAR(AxisAt(*input, 0).GetValue(), want, 1e-6f);
    }
    // One step takes 0.06 down to about 0 and the second shows that the value rests there, rather
    // than crossing over to -0.06.
    input->ProcessInput();
    input->ProcessInput();
    EXPECT_EQ(AxisAt(*input, 0).GetValue(), 0.0f);

    // Both directions held: the value stays, the raw value is 0.
    AxisAt(*input, 0).m_Value = 0.4f;
    input->SetKeyState(right, true);
    input->SetKeyState(left, true);
    input->ProcessInput();
    EXPECT_EQ(AxisAt(*input, 0).GetValue(), 0.4f);
    EXPECT_EQ(AxisAt(*input, 0).GetValueRaw(), 0.0f);
}

TEST_F(InputFixture, SnapJumpsToZeroOnTheOppositeKey)
{
    InputAxis& horizontal = AxisAt(*input, 0);
    input->SetKeyState(StringToKey("right"), true);
    horizontal.m_Value = -0.5f;
    // Update is called directly with its own delta time, so the value set by hand is the only
    // history the axis has.
    horizontal.Update(*input, 0.02f);
    EXPECT_EQ(horizontal.GetValue(), 0.0f);
    // Without snap the value has to travel back through zero. It moves from -0.5 to -0.38, a step
    // of 0.12, which is the gravity step of 0.06 plus the sensitivity step of 0.06.
    horizontal.snap = false;
    horizontal.m_Value = -0.5f;
    horizontal.Update(*input, 0.02f);
    EXPECT_NEAR(horizontal.GetValue(), -0.38f, 1e-6f);
}

TEST_F(InputFixture, JoystickAxesApplyDeadZoneSensitivityAndInvert)
{
    struct Case
    {
        float joystick;
        float horizontal;
    };
    // The range beyond the dead zone is stretched to 0..1: 0.595 gives (0.595 - 0.19) / (1 - 0.19)
    // = 0.405 / 0.81 = 0.5. A reading of 0.1 lies inside the zone and gives 0; 2 and -3 are
    // limited to 1 and -1.
    for (const Case& c :
         {Case{0.1f, 0.0f}, Case{0.595f, 0.5f}, Case{2.0f, 1.0f}, Case{-0.595f, -0.5f}, Case{-3.0f, -1.0f}})
    {
        // The axis has joyNum 0 and so follows the combined row 0, yet the position is set on
        // joystick 1. ProcessInput has to run in between to carry it over.
        input->SetJoystickPosition(1, 0, c.joystick);
        input->ProcessInput();
        EXPECT_NEAR(AxisAt(*input, 9).GetValue(), c.horizontal, 1e-6f) << c.joystick;
        EXPECT_EQ(AxisAt(*input, 9).GetValueRaw(), AxisAt(*input, 9).GetValue());
    }
    input->SetJoystickPosition(1, 1, 0.595f);
    // The second frame repeats the same input to show that inversion starts from the joystick
    // reading again; flipping the stored value would turn the sign back. m_RawValue keeps the
    // inverted reading before the dead zone, -0.595.
    for (int frame = 0; frame < 2; ++frame)
    {
        input->ProcessInput();
        EXPECT_NEAR(AxisAt(*input, 10).GetValue(), -0.5f, 1e-6f);
        EXPECT_NEAR(AxisAt(*input, 10).m_RawValue, -0.595f, 1e-6f);
    }
    // Out of the table: ignored on set, 0 on get.
    input->SetJoystickPosition(12, 0, 1.0f);
    input->SetJoystickPosition(1, 28, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 28), 0.0f);
}

TEST_F(InputFixture, JoystickRowZeroTakesTheLargestMagnitude)
{
    input->SetJoystickPosition(1, 0, 0.4f);
    input->SetJoystickPosition(2, 0, -0.6f);
    // Equal magnitudes with opposite signs: the lower-numbered joystick keeps the place, so row 0
    // reads 0.7 and not -0.7.
    input->SetJoystickPosition(3, 5, 0.7f);
    input->SetJoystickPosition(4, 5, -0.7f);
    input->ProcessInput();
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.6f);
    EXPECT_EQ(input->GetJoystickPosition(0, 5), 0.7f);
    // Row 0 is worked out anew on each ProcessInput. Once joystick 2 returns to 0, the 0.4 of
    // joystick 1 shows through instead of the old -0.6.
    input->SetJoystickPosition(2, 0, 0.0f);
    input->ProcessInput();
    EXPECT_EQ(input->GetJoystickPosition(0, 0), 0.4f);
}

TEST_F(InputFixture, NameQueriesTakeTheLargestMagnitudeFirstOnTies)
{
    // Both axes are called "Horizontal". Their values are written directly and no ProcessInput
    // follows, since that would compute them again from the idle keys and joysticks.
    AxisAt(*input, 0).m_Value = 0.3f;
    AxisAt(*input, 9).m_Value = -0.8f;
    EXPECT_EQ(input->GetAxis("Horizontal"), -0.8f);
    // On equal magnitudes the axis earlier in the list wins, so the answer is 0.5 from index 0 and
    // not -0.5 from index 9.
    AxisAt(*input, 0).m_Value = 0.5f;
    AxisAt(*input, 9).m_Value = -0.5f;
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(input->GetAxis("Nothing"), 0.0f);
    AxisAt(*input, 0).m_RawValue = 1.0f;
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);

    // Button queries look at the key state itself, so they answer without a ProcessInput. "return"
    // belongs to the first of the two "Submit" axes, and one match is enough.
    input->SetKeyState(StringToKey("return"), true);
    EXPECT_TRUE(input->GetButtonDown("Submit"));
    EXPECT_FALSE(input->GetButtonDown("Cancel"));
    input->ClearFrameState();
    EXPECT_FALSE(input->GetButtonDown("Submit"));
}

TEST_F(InputFixture, KeyStateTracksDownUpAndHeldPerFrame)
{
    const int mouse0 = kMouseButtonKey;
    input->SetKeyState(mouse0, true);
    // A second down for a key already held counts as the same press: after one ClearFrameState the
    // down flag is gone and the key is still held.
    input->SetKeyState(mouse0, true);
    EXPECT_TRUE(input->GetKeyDown(mouse0));
    EXPECT_TRUE(input->GetKey(mouse0));
    input->ClearFrameState();
    EXPECT_FALSE(input->GetKeyDown(mouse0));
    EXPECT_TRUE(input->GetKey(mouse0));

    // Pressed and released in one frame: all three read true, then none.
    const int space = StringToKey("space");
    input->SetKeyState(space, true);
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    input->ClearFrameState();
    EXPECT_FALSE(input->GetKey(space) || input->GetKeyDown(space) || input->GetKeyUp(space));
    // An up for a key not held adds nothing; codes outside the table are ignored.
    input->SetKeyState(space, false);
    EXPECT_FALSE(input->GetKeyUp(space));
    // 570 is one past the last joystick button code, 569, and -3 lies below the range; both have
    // to be rejected before they reach the key table.
    input->SetKeyState(570, true);
    input->SetKeyState(-3, true);
    EXPECT_FALSE(input->GetKey(570));

    input->m_MouseDelta = Vector2f(3.0f, 4.0f);
    input->m_MousePosition = Vector2f(10.0f, 20.0f);
    input->m_TypedText = "ab";
    // The end of a frame drops movement and typed text but keeps the mouse position, which is a
    // state and not a per-frame amount.
    input->ClearFrameState();
    EXPECT_EQ(input->m_MouseDelta.x, 0.0f);
    EXPECT_EQ(input->m_MousePosition.x, 10.0f);
    EXPECT_TRUE(input->m_TypedText.empty());
    // Unlike ClearFrameState, this also releases held keys, here mouse button 0, which has been
    // down since the start of the test. The mouse position survives it too.
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetKey(mouse0));
    EXPECT_EQ(input->m_MousePosition.y, 20.0f);
}

TEST_F(InputFixture, MouseAxesScaleTheFramesMovement)
{
    // With a sensitivity of 0.1 the movement 10, -20 becomes 1 and -2, and a scroll of 2 becomes
    // 0.2.
    input->m_MouseDelta = Vector2f(10.0f, -20.0f);
    input->m_ScrollDelta = Vector2f(0.0f, 2.0f);
    input->ProcessInput();
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.2f);
}

TEST_F(InputFixture, StoredAxesRoundTripAndOldFilesGainSubmitAndCancel)
{
    // Keeps the first two default axes. Index 0 stays as it was, while index 1 gets values that
    // differ from the defaults, so a field dropped in storage would show.
    input->m_Axes.resize(2);
    AxisAt(*input, 1).SetName("Custom");
    AxisAt(*input, 1).positiveButton = StringToKey("joystick 3 button 7");
    AxisAt(*input, 1).descriptiveName = EngineString("Custom axis");
    AxisAt(*input, 1).type = 2;
    AxisAt(*input, 1).axis = 5;
    AxisAt(*input, 1).joyNum = 3;
    AxisAt(*input, 1).invert = true;
    const dynamic_array<uint8_t> bytes = Written(*input);
    TypeTree tree;
    TypeTreeOf(*input, tree);

    ManagerFromFactory streamed;
    EXPECT_EQ(StreamRead(*streamed.manager, bytes), bytes.size());
    ManagerFromFactory safe;
    SafeRead(*safe.manager, tree, bytes);
    for (InputManager* copy : {streamed.manager, safe.manager})
    {
        ASSERT_EQ(copy->m_Axes.size(), 2u);
        const InputAxis& custom = AxisAt(*copy, 1);
        EXPECT_STREQ(custom.GetName().c_str(), "Custom");
        // The hash is compared apart from the string, because a loaded axis with the right name
        // but an old hash would still differ from the one that was written.
        EXPECT_EQ(custom.GetNameHash(), AxisAt(*input, 1).GetNameHash());
        // Joystick 3 button 7 is 330 + 60 + 7 = 397.
        EXPECT_EQ(custom.positiveButton, 397);
        EXPECT_STREQ(custom.descriptiveName.c_str(), "Custom axis");
        EXPECT_EQ(custom.type, 2);
        EXPECT_EQ(custom.axis, 5);
        EXPECT_EQ(custom.joyNum, 3);
        EXPECT_TRUE(custom.invert);
    }
    // The stored tree as the class declares it.
    const TypeTreeIterator axes = tree.Root().Children();
    EXPECT_STREQ(axes.Name(), "m_Axes");
    EXPECT_EQ(tree.GetNode(0).version, 2);

    // Only the version in the tree changes; the bytes stay the same. Reading them as version 1
    // appends two "Submit" axes and one "Cancel" to the two stored ones, which makes five. This
    // has to follow the read into the other manager, which uses the same tree at version 2.
    tree.GetNode(0).version = 1;
    ManagerFromFactory old;
    SafeRead(*old.manager, tree, bytes);
    ASSERT_EQ(old.manager->m_Axes.size(), 5u);
    EXPECT_STREQ(AxisAt(*old.manager, 2).GetName().c_str(), "Submit");
    EXPECT_STREQ(AxisAt(*old.manager, 3).GetName().c_str(), "Submit");
    EXPECT_STREQ(AxisAt(*old.manager, 4).GetName().c_str(), "Cancel");
}

TEST_F(InputFixture, UnknownButtonNamesReadAsNoKey)
{
    input->m_Axes.resize(1);
    AxisAt(*input, 0).positiveButton = 37; // a code without a name
    const dynamic_array<uint8_t> bytes = Written(*input);
    ManagerFromFactory copy;
    // The whole stream is still consumed, so an unnamed key does not shift the fields after it.
    // Code 37 comes back as 0 because a button is stored by its name, and this one has none.
    EXPECT_EQ(StreamRead(*copy.manager, bytes), bytes.size());
    EXPECT_EQ(AxisAt(*copy.manager, 0).positiveButton, 0);
}

TEST_F(InputFixture, ResetLeavesExactlyTheDefaults)
{
    // More axes than the defaults, so a reset that only overwrote or appended entries would not
    // end at 18.
    input->m_Axes.resize(30);
    input->m_CompositionText = "ime";
    input->Reset();
    EXPECT_EQ(input->m_Axes.size(), 18u);
    EXPECT_TRUE(input->m_CompositionText.empty());
    input->SetKeyState(5, true);
    AxisAt(*input, 0).m_Value = 0.7f;
    // The consistency check also drops live state: held keys and current axis values are cleared
    // while the axis definitions stay.
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKey(5));
    EXPECT_EQ(AxisAt(*input, 0).GetValue(), 0.0f);
}
}
