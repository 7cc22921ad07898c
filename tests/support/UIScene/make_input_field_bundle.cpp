// make-input-field-bundle FOLDER: writes an engine data folder whose first
// level is the input-field level, through the same writer as the program's
// own bundle, for the tests that run make run's program on it.
#include "tests/support/UIScene/InputFieldLevel.h"
#include "tests/support/UIScene/UILevelBundle.h"

int main(int argc, char** argv)
{
    return WriteUILevelBundle(argc, argv,
                              {"make-input-field-bundle", "Assets/Scenes/InputField.scene",
                               InputFieldLevel::ScriptAssemblies(), &InputFieldLevel::Objects});
}
