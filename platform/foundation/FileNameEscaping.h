// Texts from outside (an account, a nickname, a table name) made into one
// plain file name, so that none can name a file in another folder.
#pragma once

#include <string>
#include <string_view>

// "/", "\", "%", control characters and DEL, and any character of
// `alsoEscaped`, become "%" and two uppercase hexadecimal digits; every other
// byte stays, so a name that was already plain keeps its file.
std::string escapedFileNameComponent(std::string_view text, std::string_view alsoEscaped = {});
