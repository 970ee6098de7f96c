// The scenario fixture.
#include "ScenarioSuite.h"

#include "Input.h"
#include "Waits.h"

#include "app/MainFrame.h"
#include "app/TitleBarDlg.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace scenario {

void ScenarioSuite::StartProgram(Program::Options options)
{
    // The old program is destroyed before the new one is built, so two never live at once; a
    // second live copy would have its start refused.
    program_.reset();
    program_ = std::make_unique<Program>(std::move(options));
}

void ScenarioSuite::CloseAndStartAgain(Program::Options options)
{
    Step(QStringLiteral("press the main window's close button"));
    QWidget* close = Input::Find(Input::Path("captionBar", CTitleBarDlg::IDC_CLOSE));
    ASSERT_NE(close, nullptr);
    // The click runs inside RunToItsEnd, so the program's loop is already running when the close
    // button is pressed.
    EXPECT_TRUE(program_->RunToItsEnd([close] { ASSERT_TRUE(Input::Click(close)); }));

    Step(QStringLiteral("start the program again"));
    StartProgram(std::move(options));
    ASSERT_TRUE(program_->Started()) << "the new start was refused";
    EXPECT_TRUE(program_->Frame().isVisible());
    // A refused start would have said "Quillmoor is running!".
    EXPECT_TRUE(program_->Answers().SeenTexts().isEmpty())
        << program_->Answers().SeenTexts().join(u'\n').toStdString();
}

namespace {

// QPointer entries become null once their window is deleted, so later checks against this list
// never touch a freed widget.
std::vector<QPointer<QWidget>> WindowsShowing()
{
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.emplace_back(window);
    return shown;
}

} // namespace

void ScenarioSuite::SetUp()
{
    Step(QStringLiteral("begin"));
    // Cleared before the assertion, so a suite whose program did not start keeps no windows from
    // an earlier scenario.
    windowsAtStart_.clear();
    ASSERT_TRUE(program_ && program_->Started()) << "the program of this suite did not start";
    windowsAtStart_ = WindowsShowing();
}

void ScenarioSuite::TearDown()
{
    if (!program_ || !program_->Started())
        return;
    // Runs for passing scenarios too, before the early return; only the picture and the closing
    // below depend on a failure.
    program_->Answers().DropUnanswered();
    if (!HasFailure())
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // For the suite ShellScenario and the scenario Foo this is
    // EnvironmentFolder()/ShellScenario.Foo.png.
    const std::filesystem::path picture = Program::EnvironmentFolder()
        / (std::string(test->test_suite_name()) + "." + test->name() + ".png");
    if (ScreenPixels(&program_->Frame()).save(QString::fromStdString(picture.string())))
        std::printf("The main window at the failure: %s\n", picture.c_str());

    // Left up, a window stands over the main window and takes the next scenario's clicks.
    Step(QStringLiteral("close the windows the failed scenario left open"));
    // The main frame and every window already showing at SetUp are spared; only windows that newly
    // show are closed.
    std::vector<QPointer<QWidget>> leftOpen;
    for (const QPointer<QWidget>& window : WindowsShowing())
        if (window != &program_->Frame()
            && std::find(windowsAtStart_.begin(), windowsAtStart_.end(), window)
                == windowsAtStart_.end())
            leftOpen.push_back(window);
    for (const QPointer<QWidget>& window : leftOpen) {
        // Closing one may have closed another.
        if (window == nullptr || !window->isVisible())
            continue;
        std::printf("Closing %s\n", Input::Describe(window).toStdString().c_str());
        window->close();
    }
    (void)WaitUntil(
        [&leftOpen] {
            // A window counts as gone when deleted (null) or hidden; the wait's result is ignored
            // because the scenario has already failed.
            return std::all_of(leftOpen.begin(), leftOpen.end(),
                [](const QPointer<QWidget>& window) { return !window || !window->isVisible(); });
        },
        QStringLiteral("the windows the failed scenario left open to close"));
}

} // namespace scenario
