// make-canvas-button-bundle FOLDER: writes an engine data folder whose first
// level is the canvas-button level, through the same writer as the
// program's own bundle, for the tests that run make run's program on it.
#include "tests/support/UIScene/CanvasButtonLevel.h"
#include "tests/support/UIScene/UILevelBundle.h"

int main(int argc, char** argv)
{
    return WriteUILevelBundle(argc, argv,
                              {"make-canvas-button-bundle", "Assets/Scenes/CanvasButton.scene",
                               CanvasButtonLevel::ScriptAssemblies(), &CanvasButtonLevel::Objects});
}
