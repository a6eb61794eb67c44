#include "analysis/EvAggregationWindow.h"
#include "analysis/ICMWindow.h"
#include "jobs/SettingsWindow.h"
#include "mainwindow/ProgramFontScope.h"
#include "mainwindow/TableWindowFixture.h"
#include "widgets/sizing/EditTreeWindow.h"

#include "support/environment/CaptionFit.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QFontInfo>

#include <iostream>
#include <optional>

namespace {

struct FontCase {
    const char* name;
    ProgramFontScope::Font font;
    bool captionsFit;
};

void PrintTo(const FontCase& fontCase, std::ostream* out) { *out << fontCase.name; }

const FontCase kFontCases[] = {
    {"TahomaStandIn", ProgramFontScope::Program, true},
    // Shows that the check sees cut captions: the fallback is wider than Tahoma.
    {"PlainFallback", ProgramFontScope::PlainFallback, false},
};

// Every window built so far, in the program's font: the main window walks its children, so
// controls and dialogs that later work puts into it are covered without a list to keep.
class CaptionFitTest : public TableWindowTest, public ::testing::WithParamInterface<FontCase> {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        font_.emplace(GetParam().font);
    }

    void TearDown() override
    {
        TableWindowTest::TearDown();
        font_.reset();
    }

    BetSizing editedPlan;   // outlives the sizing editor, which the window deletes

private:
    std::optional<ProgramFontScope> font_;
};

TEST_P(CaptionFitTest, EveryLabelButtonAndHeaderCaptionFitsItsPlace)
{
    const QString family = QFontInfo(QApplication::font()).family();
    if (GetParam().font == ProgramFontScope::Program)
        ASSERT_EQ(family, "Tahoma") << "the Tahoma stand-in of fonts-wine is not installed";
    else if (family == "Tahoma")
        GTEST_SKIP() << "the system has a Tahoma of its own, so there is no fallback to show";

    TableWindow& table = start();
    // Dialogs the window opens on demand, as its children so that the walk finds them.
    new SettingsWindow(CalculateSetting(), true, &table);
    new SettingsWindow(CalculateSetting(), false, &table);
    new EditTreeWindow(&editedPlan, &table);
    new ICMWindow(ICMConfig(), true, &table);
    PlayerRanges ranges = {};
    new EvAggregationWindow(ranges, FlopEvMap(), &table);

    QStringList clipped = CaptionFit::ClippedCaptions(*table.scrollArea);
    // The small dialogs that have no parent are checked while they are open.
    for (int k = 0; k < 3; ++k)
        ui.dialogAnswers.push_back([&clipped](QDialog* dialog) {
            clipped << CaptionFit::ClippedCaptions(*dialog);
            return int(QDialog::Rejected);
        });
    table.PushEffStacks();
    table.PushRound();
    table.PushUpdate();
    const std::string report = family.toStdString() + " cuts:\n" + clipped.join('\n').toStdString();
    if (GetParam().captionsFit) {
        EXPECT_TRUE(clipped.isEmpty()) << report;
    } else {
        EXPECT_FALSE(clipped.isEmpty()) << family.toStdString() << " cuts no caption";
        std::cout << report << '\n';
    }
}

// The check itself: each kind of control, once too narrow and once roomy for its caption.
TEST(CaptionFitCheckTest, ReportsTheCutCaptionOfEachKindOfControlAndNoOther)
{
    QWidget root;
    constexpr int kNarrow = 24;
    constexpr int kRoomy = 300;
    constexpr int kHeight = 30;
    for (const char* kind : {"Cut", "Whole"}) {
        const QString prefix = QLatin1String(kind) + QLatin1Char(' ');
        const int width = prefix.startsWith("Cut") ? kNarrow : kRoomy;
        const int y = prefix.startsWith("Cut") ? 0 : 300;
        (new QLabel(prefix + "label caption", &root))->setGeometry(0, y, width, kHeight);
        (new QPushButton(prefix + "push caption", &root))->setGeometry(0, y + kHeight, width, kHeight);
        auto* tool = new QToolButton(&root);
        tool->setText(prefix + "tool caption");
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        tool->setGeometry(0, y + 2 * kHeight, width, kHeight);
        (new QCheckBox(prefix + "check caption", &root))->setGeometry(0, y + 3 * kHeight, width, kHeight);
        (new QRadioButton(prefix + "radio caption", &root))->setGeometry(0, y + 4 * kHeight, width, kHeight);
        auto* group = new QGroupBox(prefix + "group caption", &root);
        group->setGeometry(0, y + 5 * kHeight, width, 2 * kHeight);
        auto* hidden = new QLabel(prefix + "hidden label caption", &root);
        hidden->setGeometry(0, y + 7 * kHeight, width, kHeight);
        hidden->hide();
    }
    auto* table = new QTableWidget(0, 2, &root);
    table->setHorizontalHeaderLabels({"Cut section caption", "Whole section caption"});
    table->setColumnWidth(0, kNarrow);
    table->setColumnWidth(1, kRoomy);
    table->setGeometry(400, 0, kNarrow + kRoomy + 40, 3 * kHeight);
    // A hidden control in a layout gives its place to the others: nothing of it shows.
    auto* dialog = new QDialog(&root);
    auto* layout = new QVBoxLayout(dialog);
    auto* idle = new QLabel("Idle caption, long enough to be cut anywhere it could be", dialog);
    layout->addWidget(idle);
    idle->hide();
    dialog->setFixedSize(kNarrow, kNarrow);

    const QString clipped = CaptionFit::ClippedCaptions(root).join('\n');
    for (const char* kind : {"label", "push", "tool", "check", "radio", "group", "hidden label", "section"})
        EXPECT_TRUE(clipped.contains(QStringLiteral("\"Cut %1 caption\"").arg(kind))) << kind << " in\n" << clipped.toStdString();
    EXPECT_FALSE(clipped.contains("Whole")) << clipped.toStdString();
    EXPECT_FALSE(clipped.contains("Idle")) << clipped.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, CaptionFitTest, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

} // namespace
