// The scenario fixture.
#include "ScenarioSuite.h"

#include "Waits.h"

#include "app/MainFrame.h"

#include <cstdio>

namespace scenario {

void ScenarioSuite::StartProgram(Program::Options options)
{
    program_.reset();
    program_ = std::make_unique<Program>(std::move(options));
}

void ScenarioSuite::SetUp()
{
    Step(QStringLiteral("begin"));
    ASSERT_TRUE(program_ && program_->Started()) << "the program of this suite did not start";
}

void ScenarioSuite::TearDown()
{
    if (!program_ || !program_->Started())
        return;
    program_->Answers().DropUnanswered();
    if (!HasFailure())
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path picture = Program::EnvironmentFolder()
        / (std::string(test->test_suite_name()) + "." + test->name() + ".png");
    if (ScreenPixels(&program_->Frame()).save(QString::fromStdString(picture.string())))
        std::printf("The main window at the failure: %s\n", picture.c_str());
}

} // namespace scenario
