// The two verification-code countdowns on the virtual clock: the shared
// button's 90 seconds on a main-run-loop timer, shortened by the time the
// application spends away, and the reset screen's dispatch timer.
#include "app/account/InputFields.h"
#include "app/account/PasswordScreens.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIApplication.h"
#include "tests/app/account/AccountFixture.h"

#include <chrono>

namespace {

using accounttest::AccountTest;

// Drives two separate countdowns one virtual second at a time and judges them by what the buttons
// show: title, whether they can be pressed, and whether a timer is left. Virtual time moves only
// when a test advances the clock, so each title can be worked out from the start value. The shared
// button is reached through a row placed in the window, and an absence is played by moving the
// wall clock alone. The reset screen's titles come from another queue, so those tests wait for
// each title before they go on.
class CountdownTest : public AccountTest {
protected:
    // The attributed title wins where one is set; the plain title is the fallback, so callers need
    // not know which of the two the button uses at that moment.
    static std::string titleOf(const std::shared_ptr<UIButton>& button) {
        if (auto attributed = button->attributedTitleForState(UIControlStateNormal)) return attributed->string();
        return button->titleForState(UIControlStateNormal);
    }
    // A row with its code button, on screen.
    std::shared_ptr<RegisterInputTextField> codeRow() {
        auto row = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
            kInputAccount, CGRectMake(0, 100, 375, 41), nullptr);
        row->setCountDtn();
        delegate_->window()->addSubview(row);
        clock_->settle();
        return row;
    }
    // Suspended: the wall clock moves, the application's timers do not.
    void away(double seconds) {
        // The wall clock jumps between the two notifications while the virtual clock stands still,
        // so the absence measured is exactly the given seconds and no tick falls inside it.
        UIApplication::sharedApplication()->deliverWillResignActive();
        accounttest::suspendedSeconds() += seconds;
        UIApplication::sharedApplication()->deliverDidBecomeActive();
        waitForReplies();
    }
    // Runs until the reset screen's title changes arrive from the timer's queue.
    void settleReset(const std::shared_ptr<FindPwdViewController>& screen, const std::string& title) {
        // The limit is real time, not virtual, so a title that never comes ends the wait instead
        // of hanging the run. Nothing is asserted here; the caller must check the title
        // afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (screen->getRegisterBtn()->titleForState(UIControlStateNormal) != title &&
               std::chrono::steady_clock::now() < deadline)
            clock_->settle();
    }
};

TEST_F(CountdownTest, SixtySecondsWithThirtyAwayShowsAboutTwentyNine) {
    auto button = codeRow()->countDownButton();
    button->startCountSec(60);
    clock_->advance(1);
    EXPECT_EQ(titleOf(button), "59s");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    away(30);
    // 59 were left on leaving; 30 away makes 29, and this tick makes 28. The check below also
    // accepts 29.
    clock_->advance(1);
    const std::string shown = titleOf(button);
    EXPECT_TRUE(shown == "28s" || shown == "29s") << shown;
    EXPECT_GT(NSUserDefaults::standardUserDefaults()->doubleForKey(kLastExitTimeStampKey), 0);
}

TEST_F(CountdownTest, AwayLongerThanTheCountEndsItAtTheNextTick) {
    auto button = codeRow()->countDownButton();
    button->startCountSec(20);
    clock_->advance(1);
    // 19 seconds are left and 45 pass, so the count is overrun by 26. It has to finish with the
    // resend title, not show a negative number.
    away(45);
    clock_->advance(1);
    EXPECT_EQ(titleOf(button), "重新发送");
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_FALSE(button->timer());
}

TEST_F(CountdownTest, CodeButtonSendsOnlyForAnAccountAndCountsNinetySeconds) {
    auto row = codeRow();
    auto button = row->countDownButton();
    row->inputTextField()->setText("1380013800");  // ten digits
    tap(button);
    EXPECT_EQ(toasts().back(), "手机号或邮箱格式不正确");
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    EXPECT_EQ(titleOf(button), "获取验证码");
    clock_->advance(1);

    // A refused send must start no count: the title changes to the resend text and no timer
    // exists. The fault is cleared before the next tap, which needs a successful reply.
    setFault("SendMsg", "wrong-code");
    row->inputTextField()->setText("13800138000");
    tap(button);
    waitForReplies();
    EXPECT_EQ(titleOf(button), "重新发送");
    EXPECT_FALSE(button->timer());
    resetFaults();

    tap(button);
    waitForReplies();
    EXPECT_FALSE(outboxCode("13800138000").empty());
    std::vector<std::string> titles;
    // titles[i] is read after i + 1 seconds and shows 89 - i: index 0 is "89s" and index 88 is
    // "1s". The 90th tick ends the count and enables the button, so the last pass skips the
    // disabled check.
    for (int second = 0; second < 90; ++second) {
        clock_->advance(1);
        titles.push_back(titleOf(button));
        if (second < 89) {
            EXPECT_FALSE(button->isUserInteractionEnabled()) << second;
        }
    }
    EXPECT_EQ(titles.front(), "89s");
    EXPECT_EQ(titles[88], "1s");
    EXPECT_EQ(titles.back(), "重新发送");
    EXPECT_TRUE(button->isUserInteractionEnabled());
}

TEST_F(CountdownTest, ResetScreenCountsFromNinetyAndStopsWhenClosed) {
    auto screen = std::make_shared<FindPwdViewController>();
    present(UINavigationController::initWithRootViewController(screen));
    screen->phoneTextField()->setText("13800138000");
    tap(screen->getRegisterBtn());
    waitForReplies();
    settleReset(screen, "90秒");
    EXPECT_EQ(screen->getRegisterBtn()->titleForState(UIControlStateNormal), "90秒");
    // Each title is awaited before the next second is released. The ASSERT stops at the first
    // miss, since every further one could wait out the full real-time limit.
    for (int second = 89; second >= 1; --second) {
        clock_->advance(1);
        settleReset(screen, std::to_string(second) + "秒");
        ASSERT_EQ(screen->getRegisterBtn()->titleForState(UIControlStateNormal), std::to_string(second) + "秒");
    }
    clock_->advance(1);
    settleReset(screen, "获取验证码");
    EXPECT_EQ(screen->getRegisterBtn()->titleForState(UIControlStateNormal), "获取验证码");
    EXPECT_FALSE(screen->isCounting());

    // A second countdown, closed half-way: no title changes afterwards.
    tap(screen->getRegisterBtn());
    waitForReplies();
    // Three seconds in one step: 90 - 3 = 87.
    clock_->advance(3);
    settleReset(screen, "87秒");
    screen->dismissVC();
    settleTransitions();
    EXPECT_FALSE(screen->isCounting());
    // The test still holds the screen, so its button can be read after closing. A timer left
    // running would change this title during the five seconds that follow.
    const std::string last = screen->getRegisterBtn()->titleForState(UIControlStateNormal);
    clock_->advance(5);
    clock_->settle();
    EXPECT_EQ(screen->getRegisterBtn()->titleForState(UIControlStateNormal), last);
}

TEST_F(CountdownTest, ResetScreenConfirmRuleAndMismatch) {
    auto screen = std::make_shared<FindPwdViewController>();
    present(UINavigationController::initWithRootViewController(screen));
    struct Case {
        const char* code;
        const char* password;
        const char* again;
        bool enabled;
    };
    const Case cases[] = {
        {"", "abcdef", "abcdef", false},     // no code
        {"1234", "abcde", "abcde", false},   // too short
        {"1234", "abcdef", "abcdeg", true},  // same length: enabled, refused on pressing
        {"1234", "abcdef", "abcdef", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.password + "/" + c.again);
        // One screen serves all the cases, so the fields are emptied first, or text from the
        // previous case would carry over.
        for (const auto& field : {screen->phoneTextField(), screen->regisTextField(), screen->passWordTextField(),
                                  screen->regisPWTextField()})
            field->setText("");
        type(screen->phoneTextField(), "13800138000");
        if (*c.code) type(screen->regisTextField(), c.code);
        type(screen->passWordTextField(), c.password);
        type(screen->regisPWTextField(), c.again);
        EXPECT_EQ(screen->commontBtn()->isUserInteractionEnabled(), c.enabled);
    }
    // The last case left the form filled and the button enabled. Changing one letter keeps six
    // characters against six, so the tap gets through and the mismatch is refused before any
    // request is sent.
    screen->regisPWTextField()->setText("abcdeg");
    tap(screen->commontBtn());
    EXPECT_EQ(toasts().back(), "两次密码输入不一致");
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
}

}  // namespace
