// The scenario harness: the real program, started as main() starts it, driven only through
// real input, checked the way a user or an outside reader would check it.
//
// ---- What it is ----
//   Program       (Program.h)  starts the program with StartQuillmoor, the start main() runs,
//                 in a throwaway home (HOME, XDG_* and a private XDG_RUNTIME_DIR made before
//                 the QApplication; no QStandardPaths test mode), with the simulated camera
//                 manager in its deterministic mode and the cameras asked for. The capture
//                 folder is the program's default, $HOME/Pictures/Quillmoor. RunToItsEnd
//                 runs the program's own loop (QApplication::exec) to its end, as main()
//                 does, for scenarios that end the program.
//   Input         (Input.h)    finds widgets by object name and delivers mouse presses,
//                 moves, releases, clicks, double clicks, wheel turns and keys through the
//                 top-level window, so Qt hit-tests, grabs, blocks behind modal windows and
//                 moves the focus as with the window system's input. It waits for a window
//                 just shown (or shown again) to come on screen, and fails, saying why,
//                 rather than press a widget that is hidden, disabled, sizeless or covered;
//                 keys wait until the window in front (a popup, else the window with the
//                 keyboard) is on screen and free of any modal window.
//   Modals        (Modals.h)   answers message boxes and file dialogs armed before the action
//                 that opens them; an unexpected modal window fails the test and is closed.
//   WaitUntil and the other waits (Waits.h) run the harness's rounds (events handled, the
//                 simulated camera one frame on) until a result shows: the program's state,
//                 a file on disk, a text, the pixels on screen. No sleeps anywhere.
//   CameraClockHold (CameraClockHold.h) keeps the simulated camera's clock still while it
//                 lives, so a moment of a camera's run (a sequence between two frames) stays
//                 until the scenario has seen what the program shows in it.
//   ScenarioSuite (ScenarioSuite.h) the gtest fixture: one program per suite, started from
//                 the suite's SetUpTestSuite; a failed scenario leaves a picture of the window.
//   TextsThatDoNotFit (TextFit.h) whether the texts of a window show whole where they are
//                 drawn; Modals checks every message box it meets with it.
//
// ---- Writing a scenario ----
//   class CaptureScenario : public scenario::ScenarioSuite
//   {
//   public:
//       static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
//   };
//   TEST_F(CaptureScenario, PlayStopsTheLivePicture)
//   {
//       using scenario::Input;
//       Step("press Stop on the frame-rate bar");
//       auto* play = Input::Find<CSkinButton>(Input::Path(CFrameRateDlg::IDD,
//       CFrameRateDlg::IDC_PLAY)); ASSERT_TRUE(Input::Click(play)); ASSERT_TRUE(WaitForText(play,
//       LoadString(IDS_PLAY)));
//   }
//   A modal window: arm the answer, then act, then check it was taken:
//       TheProgram().Answers().ExpectMessageBox("Quillmoor is running!", QMessageBox::Ok);
//       ... the action ...
//       ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
//
// A scenario that ends the program as a user does runs the program's own loop, as main()
// does, with the input done inside it (Program::RunToItsEnd); the program must end that loop
// by itself. CloseAndStartAgain presses the main window's close button so and starts the
// program anew in the same home, which a copy that had not let go would refuse:
//       ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain({.cameras = "colour"}));
//   Give such a scenario a suite of its own (or start its program from SetUp). Only the
//   program's loop decides to end: outside it (the harness's rounds) Qt ends nothing.
//
// Rules: act only through Input (never call a handler, a panel's method or sendEvent to a
// widget); read state through what a user sees (texts, pixels) or an outside reader (the
// camera manager's records, the files with QImage, libtiff, ffprobe, AviProbe); wait with
// WaitUntil and friends; name the steps with Step so a failure says where it happened.
// Scenarios of one suite share the program: leave it as you found it (the Capture tab
// shown, the camera playing), or give the scenario a suite of its own.
//
// ---- Object names ----
// The program names its controls by their ids in decimal (the panels find them that way):
// Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_GAIN) is "147/1031". Where a control a
// scenario needs has no name, give it one in the panel's own code, in one line.
//
// ---- Running ----
// Each executable (one group, e.g. camera_scenarios) is one CTest test named after the group
// ("CameraScenarios"); it runs its suites one after the other in one throwaway home:
//   ctest --test-dir build/test -R Scenarios --output-on-failure
// A new group: qm_add_scenarios in CMakeLists.txt. A new suite in a group needs nothing more.
// One scenario by hand, on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/test/bin/camera_scenarios --gtest_filter=LiveScenario.*
// Under Xvfb, to watch it:
//   Xvfb :57 -screen 0 1600x1000x24 &
//   DISPLAY=:57 QT_QPA_PLATFORM=xcb build/test/bin/camera_scenarios --gtest_filter=...
//   and look at it meanwhile with import -window root -display :57 shot.png (or xwd -root);
//   end that Xvfb by its process id afterwards.
//   On xcb the sanitizer build needs ASAN_OPTIONS without strict_string_checks: the X
//   keyboard library reads past a string it is handed while the QApplication starts.
// Every group also runs on an X server through CTest: the tests labelled scenario_x
// ("CameraScenariosOnX", ...) run each group under on-x-server, which starts an Xvfb of the
// group's own and sets QM_SCENARIO_PLATFORM=xcb (overriding the offscreen platform CTest
// gives the offscreen runs). Groups sharing one server would take each other's keyboard
// focus and stand over each other's windows, so each gets its own:
//   ctest --test-dir build/test -L scenario_x --output-on-failure
// What differs there: ScreenPixels reads the screen, so a window of the program standing
// over the widget shows in its pixels (offscreen each window keeps its own); a bare X
// server has no window manager and shows a window the program does not place at the
// screen's top-left corner, over the main window (Input refuses to press under it, on
// both platforms); and the main window fills the larger screen, so the pictures show
// larger than offscreen, with less of the sensor's noise averaged away.
// A failing run keeps its throwaway folder (named in the output) with the home the program
// used and a picture of the main window at each failure.
#pragma once

#include "CameraClockHold.h"
#include "Input.h"
#include "Modals.h"
#include "Program.h"
#include "ScenarioSuite.h"
#include "TextFit.h"
#include "Waits.h"
