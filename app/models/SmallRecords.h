// Small plain records of the help and message lists: a question with its
// answer, and the one open or checked flag kept per row.
#pragma once

#include <string>

class QuestionModel {
public:
    std::string Qtitle;
    std::string Acontent;
};

class Item {
public:
    bool isChecked = false;
};
