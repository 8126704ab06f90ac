// The start-up and shut-down of a main window: the open design, the loading label and the
// engine's board, the profile's folders, lists and colours, the tool menus and the view at start;
// the "UP" reload; and the unload with the engine's clean-up, the profile's colours and the
// "SHUTDOWN" notification.
#pragma once

#include <string>

namespace qor::widgets {

class MainFrame;

class StartupSequence {
  public:
    explicit StartupSequence(MainFrame& frame) : frame_(frame) {}

    // The whole start-up; false when it was aborted or failed (the window is then unloaded, and
    // a failure that is not an abort has been reported).
    bool Run();
    // "UP": the engine's board discarded and loaded again, keeping the session's settings; a
    // failed load unloads the window without saving anything (reported with failureCode unless 0).
    void Reload(int failureCode = 0);
    // Unloads the window: the engine saves its parameters and deletes its board (not after a
    // failed load), the profile gets the colours, other windows of the analyzer close, and the
    // host hears "SHUTDOWN".
    void Unload();

  private:
    void readDesign();
    void loadEngine();
    void readMenus();
    // The profile's folders and lists, the view's state and its start zoom.
    void initializeView();
    void readColours();
    // A failure during start-up that is not an abort: told to the user.
    void reportFailure(const std::string& what);
    // Throws StartupAbort unless ok.
    static void abortUnless(bool ok);

    MainFrame& frame_;
};

}  // namespace qor::widgets
