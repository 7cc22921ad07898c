// The text-input traits a keyboard reads from the view it types into
// beyond its type and return key: corrections, capitals, appearance.
#pragma once

enum UITextAutocorrectionType : long {
    UITextAutocorrectionTypeDefault = 0,
    UITextAutocorrectionTypeNo = 1,
    UITextAutocorrectionTypeYes = 2,
};

enum UITextAutocapitalizationType : long {
    UITextAutocapitalizationTypeNone = 0,
    UITextAutocapitalizationTypeWords = 1,
    UITextAutocapitalizationTypeSentences = 2,
    UITextAutocapitalizationTypeAllCharacters = 3,
};

enum UIKeyboardAppearance : long {
    UIKeyboardAppearanceDefault = 0,
    UIKeyboardAppearanceAlert = 1,
};

struct UITextInputTraits {
    UITextAutocorrectionType autocorrectionType = UITextAutocorrectionTypeDefault;
    UITextAutocapitalizationType autocapitalizationType = UITextAutocapitalizationTypeSentences;
    UIKeyboardAppearance keyboardAppearance = UIKeyboardAppearanceDefault;
};
