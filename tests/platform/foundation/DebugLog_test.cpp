/*
 * Captures what DLog writes and checks the function name and line number in front, the layout of
 * values and the masking of secrets. Masking is tested on dictionaries, which are searched by key
 * at any depth, and on plain texts, where the keys have to be found in form, JSON or description
 * syntax. The expected function name is TestBody, the method that gtest generates for each test.
 */
#include "platform/foundation/DebugLog.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

TEST(DebugLog, LineFormat) {
    LogCapture log;
    // Holds the number of the line just below, so the first DLog has to stay directly under it and
    // the second directly under the first.
    const int line = __LINE__ + 1;
    DLog("ERR:copy file failed:no such file");
    DLog(Value::dict({{"code", 200}}));
    ASSERT_EQ(log.DebugLogLines().size(), 2u);
    EXPECT_EQ(log.DebugLogLines()[0], "TestBody [Line " + std::to_string(line) + "] ERR:copy file failed:no such file");
    EXPECT_EQ(log.DebugLogLines()[1], "TestBody [Line " + std::to_string(line + 1) + "] {\n    code = 200;\n}");
}

TEST(DebugLog, SecretsAreMaskedInDictionariesAtAnyDepth) {
    LogCapture log;
    // Secrets sit at the top, in a nested dictionary and in a dictionary inside an array, so the
    // masking has to descend through both kinds of container.
    Value form = Value::dict({{"useraccounts", "13800000000"},
                              {"password", "hunter22"},
                              {"inner", Value::dict({{"oldpassword", "old1"},
                                                     {"newpassword", "new1"},
                                                     {"list", Value::array({Value::dict({{"usersign", "TOKEN9"}})})}})},
                              {"sign", "ABCDEF"}});
    DLog(form);
    ASSERT_EQ(log.DebugLogLines().size(), 1u);
    const std::string line = log.DebugLogLines()[0];
    for (const char* secret : {"hunter22", "old1", "new1", "TOKEN9"})
        EXPECT_EQ(line.find(secret), std::string::npos) << secret << " leaked: " << line;
    // The account number has to stay readable: masking picks out certain keys and does not blank
    // the whole dictionary.
    EXPECT_NE(line.find("13800000000"), std::string::npos);
    EXPECT_NE(line.find("password = \"******\""), std::string::npos) << line;
    EXPECT_NE(line.find("usersign = \"******\""), std::string::npos) << line;
}

TEST(DebugLog, SecretsAreMaskedInTexts) {
    // Only the value is replaced, up to its separator or closing quote, and an escaped quote
    // inside does not end it. A key has to stand alone, so "mypassword" is left as it is, and so
    // are a key without a value and an empty value.
    const std::pair<const char*, const char*> cases[] = {
        {"useraccounts=138&password=hunter22&v=2.1.0", "useraccounts=138&password=******&v=2.1.0"},
        {"usersign=TOK", "usersign=******"},
        {R"({"code" : 200,"usersign" : "TOK\"EN","nickname" : "n"})",
         R"({"code" : 200,"usersign" : "******","nickname" : "n"})"},
        {R"({"newpassword":"abc","oldpassword": 123})", R"({"newpassword":"******","oldpassword": ******})"},
        {"{ password = hunter22; v = 1; }", "{ password = ******; v = 1; }"},
        {"mypassword=visible password is a word", "mypassword=visible password is a word"},
        {"usersign", "usersign"},
        {"password=", "password="},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(debugLogMaskedText(text), masked) << text;

    LogCapture log;
    // The key "form" is harmless and the secret is inside its text, so string values in a
    // dictionary have to be searched as well.
    DLog(Value::dict({{"form", "password=hunter22"}}));
    EXPECT_EQ(log.DebugLogLines()[0].find("hunter22"), std::string::npos);
}

TEST(DebugLog, BlocksNameTheFunctionThatMadeThem) {
    LogCapture log;
    auto reply = [](const Value& value) { DLog(value); };
    reply(Value("reply"));
    // The compiler calls both of these functions operator(). The log has to name the enclosing
    // TestBody through two levels of lambda.
    [] { [] { DLog("nested"); }(); }();
    ASSERT_EQ(log.DebugLogLines().size(), 2u);
    for (const std::string& line : log.DebugLogLines()) EXPECT_EQ(line.rfind("TestBody [Line ", 0), 0u) << line;
}

TEST(DebugLog, FunctionNamesFromFullSignatures) {
    // The name is what remains without return type, scope, template arguments, parameters and
    // trailing lambda parts. "find" also has to survive the "[with T = int]" suffix, and a real
    // operator() keeps its own parentheses.
    const std::pair<const char*, const char*> cases[] = {
        {"void LeftController::loadTitlesArray()", "loadTitlesArray"},
        {"int main(int, char**)", "main"},
        {"std::map<int, std::basic_string<char> > ns::Box<T>::find(const K&) const [with T = int]", "find"},
        {"LeftController::loadTitlesArray()::<lambda(const Value&)>", "loadTitlesArray"},
        {"{anonymous}::helper()::<lambda()>::<lambda()>", "helper"},
        {"void Functor::operator()() const", "operator()"},
    };
    for (const auto& [signature, name] : cases) EXPECT_EQ(debugLogFunctionName(signature), name) << signature;
}
