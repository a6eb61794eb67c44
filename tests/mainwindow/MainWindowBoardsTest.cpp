/*
 * Tests the board-generator path of the main window. Generate boards opens only while every hand
 * class of the ranges is played at one weight. Pasted boards are saved as one situation file each
 * under a name pattern, existing files are kept, patterns that leave the chosen folder are
 * refused, and the board windows' captions fit in the program font. The last test runs a whole
 * flop study: it generates boards, saves them as jobs, batch-solves them and checks the explorer's
 * listing. The fixture applies a flop, fills the generator through the clipboard and writes into a
 * temporary working folder.
 */
#include "mainwindow/MainWindow.h"

#include "boards/BoardGeneratorWindow.h"
#include "boards/BoardWeightWindow.h"
#include "jobs/ExplorerWindow.h"
#include "jobs/SituationFileTable.h"
#include "mainwindow/ProgramFontScope.h"
#include "mainwindow/TableWindowFixture.h"
#include "model/cards/HandTables.h"
#include "model/formats/SituationReader.h"
#include "model/ranges/RangeText.h"
#include "model/settings/SettingsStore.h"
#include "model/tree/StrategyLookup.h"

#include "support/engines/EngineSpotSupport.h"
#include "support/environment/CaptionFit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

class MainWindowBoardsTest : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        // Runs after the base set-up, so each test starts with the hand tables filled before it
        // indexes ComboIndexOfCards or prints cards.
        InitHandTables();
    }

    // The generator's list, as a user pastes it.
    static void listBoards(TableWindow& table, const QString& text)
    {
        // The paste button reads the clipboard, so the text must be placed there first; each line
        // of the text is one board.
        QGuiApplication::clipboard()->setText(text);
        table.boardGeneratorWindow->PushPasteButton();
    }

    // The player's flop range: the hand classes of `text` played, every other hand folded.
    static void setClassRange(TableWindow& table, int player, const char* text)
    {
        // Zero-initialised, so a hand the text does not name keeps weight 0 and ends up folded by
        // the loop below.
        float weights[kComboCount] = {};
        ASSERT_TRUE(ParseRangeText(QString::fromLatin1(text), weights));
        GameNode* play = table.situation.rangeNodes[kFlop][player];
        // The edits go into temporary strategies created for play. They reach the situation only
        // when ApplyTempStrategies runs after the loop.
        table.CreateTempStrategies(play);
        // The range node gets each hand's weight and every sibling action gets 1 minus it. For
        // example, an AA combo at weight 1 is played at 1 and folded at 0, and an unnamed hand is
        // played at 0 and folded at 1.
        for (GameNode* action : play->parent->children)
            for (int hand = 0; hand < kComboCount; ++hand)
                action->TempStrategy().strategy[hand] = action == play ? weights[hand] : 1.0f - weights[hand];
        table.ApplyTempStrategies(play);
    }

    // A folder below the working folder for the saved boards.
    QString jobsFolder(const QString& name) const
    {
        // mkpath creates every missing level, so a nested name such as "deep/jobs" works.
        QDir(folder.path()).mkpath(name);
        return QDir(folder.path()).filePath(name);
    }
};

} // namespace

TEST_F(MainWindowBoardsTest, GenerateBoardsOpensTheGeneratorOnlyForRangesOfWholeHandClasses)
{
    TableWindow& table = applyFlop();
    // The apply button's drop-down menu carries exactly one entry, the board generator.
    QMenu* menu = named<QToolButton>("applySituationButton")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Generate boards");
    menu->actions()[0]->trigger();
    EXPECT_TRUE(table.boardGeneratorWindow->isVisible());
    EXPECT_TRUE(ui.messages.empty());
    table.boardGeneratorWindow->close();

    // One combo of a class played at another weight: the flops of a class would differ.
    GameNode* stub = table.situation.rangeNodes[0][0];
    // One combo moved to 0.5 gives its hand class two weights. The range then no longer consists
    // of whole classes, so the same request must now be refused with an error.
    FindStrategy(stub, stub->boardMask)->second.strategy[ComboIndexOfCards[48][49]] = 0.5f;
    table.PushGenerateBoards();
    EXPECT_FALSE(table.boardGeneratorWindow->isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].text, "This feature is not available for the current input ranges.");
}

TEST_F(MainWindowBoardsTest, SaveBoardsWritesOneSituationFilePerBoardAndCountsFilesThatExist)
{
    TableWindow& table = applyFlop();
    listBoards(table, "AhKd7c\n2s2d2h\nQhJh9h\n");
    table.boardGeneratorWindow->show();
    const QString jobs = jobsFolder("jobs");
    // The pattern's %board% is replaced by each board's cards. The first pasted board is expected
    // on disk as AsKd7h, so the names follow the generated boards and not the pasted text.
    table.SaveBoards(jobs, "flop_%board%");

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Success");
    EXPECT_EQ(ui.messages[0].text, "3 board(s) was saved");
    EXPECT_FALSE(table.boardGeneratorWindow->isVisible());
    // Saving leaves the situation on its applied flop, even though each board was written in turn.
    EXPECT_TRUE(std::equal(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards));
    EXPECT_EQ(QDir(jobs).entryList(QDir::Files),
              QStringList({"flop_2s2d2h.bin", "flop_AsKd7h.bin", "flop_QhJh9h.bin"}));
    // File names are rebuilt from generatedBoards, the same source the saving used.
    for (const Board& board : table.boardGeneratorWindow->generatedBoards()) {
        QString name;
        for (int card : board)
            name += CardToString(card);
        ReadSituation read;
        const QString path = QDir(jobs).filePath("flop_" + name + ".bin");
        ASSERT_TRUE(ReadSituationFile(table.situation, path, read)) << name.toStdString();
        // Each file holds a three-card board, with the turn and river slots set to kNoCard.
        EXPECT_EQ(read.header->numCards, 3);
        EXPECT_TRUE(std::equal(board.begin(), board.end(), read.header->cards)) << name.toStdString();
        EXPECT_EQ(read.header->cards[3], kNoCard);
        EXPECT_EQ(read.header->cards[4], kNoCard);
    }

    // A second run keeps every file and says so.
    ASSERT_TRUE(QFile::remove(QDir(jobs).filePath("flop_QhJh9h.bin")));
    // The bytes of a file that already exists are read before the second run, to prove that run
    // leaves the file unchanged.
    QFile kept(QDir(jobs).filePath("flop_2s2d2h.bin"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();
    // Only the deleted board is written again; the two existing files count as not saved.
    table.SaveBoards(jobs, "flop_%board%");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, "Success");
    EXPECT_EQ(ui.messages[1].text, "1 board(s) was saved and 2 was not saved because filename exist");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

TEST_F(MainWindowBoardsTest, SaveBoardsStaysInTheChosenFolderAndNamesEveryFileItCouldNotWrite)
{
    TableWindow& table = applyFlop();
    listBoards(table, "AhKd7c\n2s2d2h\n");
    const QString jobs = jobsFolder("deep/jobs");
    // A pattern that climbs out with either kind of slash, or goes into a subfolder, is refused
    // with one error before any file is written.
    for (const char* pattern : {"../%board%", "sub/%board%", "..\\%board%"}) {
        ui.messages.clear();
        table.SaveBoards(jobs, pattern);
        ASSERT_EQ(ui.messages.size(), 1u) << pattern;
        EXPECT_EQ(ui.messages[0].title, "Error") << pattern;
        EXPECT_TRUE(ui.messages[0].text.startsWith("The pattern for filenames")) << pattern;
    }
    EXPECT_EQ(QDir(jobs).entryList(QDir::Files), QStringList());
    // The parent folder stays empty too, so no "../" pattern wrote one level up.
    EXPECT_EQ(QDir(QDir(folder.path()).filePath("deep")).entryList(QDir::Files), QStringList());

    // A folder that is not there: nothing can be written, and the box names each file.
    ui.messages.clear();
    // In a missing folder every write fails. The message gives the reason in parentheses and then
    // names each file with its "_v1" suffix.
    table.SaveBoards(QDir(folder.path()).filePath("missing"), "%board%_v1");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    const QString text = ui.messages[0].text;
    EXPECT_TRUE(text.startsWith("0 board(s) was saved; 2 could not be written (")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("): AsKd7h_v1.bin, 2s2d2h_v1.bin")) << text.toStdString();
    // Even after failed writes the situation is back on its applied flop.
    EXPECT_TRUE(std::equal(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards));
}

// The board windows and each of their small dialogs, in the program's font.
TEST_F(MainWindowBoardsTest, EveryCaptionOfTheBoardWindowsFitsItsPlace)
{
    // Held for the whole test, so every window and dialog measured below uses the program's font.
    const ProgramFontScope font;
    TableWindow& table = applyFlop();
    QStringList clipped;
    // Without the expected font family the captions cannot be measured as the program shows them,
    // so the test fails instead of measuring.
    if (QFontInfo(QApplication::font()).family() != "Tahoma") {
        ADD_FAILURE() << "the Tahoma stand-in of fonts-wine is not installed";
    } else {
        BoardGeneratorWindow& generator = *table.boardGeneratorWindow;
        // A weight window built on its own with an empty list and no parent, only to measure its
        // captions.
        BoardWeightWindow weights({}, nullptr);
        clipped << CaptionFit::ClippedCaptions(generator) << CaptionFit::ClippedCaptions(weights);
        listBoards(table, "AhKd7c\n");
        // One queued answer for each of the five pushes below that opens a dialog. Each answer
        // collects that dialog's clipped captions and rejects it, so nothing is changed; the check
        // after the pushes proves all five were used.
        for (int k = 0; k < 5; ++k)
            ui.dialogAnswers.push_back([&clipped](QDialog* dialog) {
                clipped << CaptionFit::ClippedCaptions(*dialog);
                return int(QDialog::Rejected);
            });
        generator.PushAddButton();
        generator.PushRandomButton();
        generator.PushSaveButton();
        weights.PushAddButton();
        weights.PushRandomButton();
        EXPECT_TRUE(ui.dialogAnswers.empty());
    }
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
}

// The flop-study workflow: five flops generated, saved as jobs, solved in one batch run by the
// engine beside the tests, and listed with their Nash distances by the explorer.
TEST_F(MainWindowBoardsTest, GeneratedFlopsAreSavedAsJobsSolvedAndListedByTheExplorer)
{
    // The same heads-up flop as ApplyHeadsUp, but on kAppliedBoard and with ranges of whole hand
    // classes, which Generate boards requires.
    TableWindow& table = start();
    // The batch run is reached by name, as the jobs window reaches it.
    if (table.metaObject()->indexOfSlot("CalculateJobs(QStringList,CalculateSetting)") < 0)
        GTEST_SKIP() << "this build has no batch run of jobs";
    streetButton(kFlop)->setChecked(true);
    table.playerFolds[2] = 1;
    for (int player = 0; player < 2; ++player)
        table.situation.betSizings[player] = StreetPlan({kFlop, kRiver}, {1.0f}, 1);
    // The board is set before applying, so the flop starts on kAppliedBoard.
    std::copy(kAppliedBoard.begin(), kAppliedBoard.end(), table.situation.boardCards);
    table.PushApplySituation();
    setClassRange(table, 0, "AA,KK,QJs");
    setClassRange(table, 1, "AKs,JJ,T9s");

    table.PushGenerateBoards();
    ASSERT_TRUE(table.boardGeneratorWindow->isVisible());
    listBoards(table, "AhKd7c\n2s2d2h\nQhJh9h\nTc9c2d\n8s8d3c\n");
    ASSERT_EQ(table.boardGeneratorWindow->generatedBoards().size(), 5u);
    // Jobs go to the input folder named by the settings, which is where the batch run looks for
    // them.
    const QDir input(GetSettingString("Jobs->Input"));
    table.SaveBoards(input.path(), "flop_%board%");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "5 board(s) was saved");

    QStringList jobs;
    for (const QString& name : input.entryList({"*.bin"}, QDir::Files, QDir::Name))
        jobs << input.filePath(name);
    ASSERT_EQ(jobs.size(), 5);
    CalculateSetting setting = CalculateSetting::JobsDefault();
    setting.mode[kFlop] = CalculateSetting::ModeOf(0, 0);
    // The slot is invoked by name. Because the table lives in this thread the call is direct, so
    // the batch run has finished when invokeMethod returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&table, "CalculateJobs", Q_ARG(QStringList, jobs),
                                          Q_ARG(CalculateSetting, setting)));
    // No new message: the save report stays the only one, so the batch run raised no error.
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text.toStdString();
    // Once solved, no job file remains in the input folder.
    EXPECT_TRUE(input.entryList({"*.bin"}, QDir::Files).isEmpty());

    QStringList expected;
    for (const Board& board : table.boardGeneratorWindow->generatedBoards()) {
        QString name = "flop_";
        for (int card : board)
            name += CardToString(card);
        expected << name;
    }
    expected.sort();
    // The explorer reads its folder from this setting, so it is pointed at the jobs' output before
    // it is built.
    SetSettingString("Explorer->Directory", GetSettingString("Jobs->Output"));
    ExplorerWindow explorer(nullptr);
    explorer.RefreshFolder();
    QStringList listed;
    for (int row = 0; row < explorer.table->rowCount(); ++row) {
        const QTableWidgetItem* nash = explorer.table->item(row, SituationFileTable::kNashDist);
        if (!nash)
            continue;   // a folder row
        const QString name = explorer.table->item(row, SituationFileTable::kName)->text();
        listed << name;
        bool number = false;
        const double distance = nash->text().toDouble(&number);
        EXPECT_TRUE(number && distance >= 0.0) << name.toStdString() << ": " << nash->text().toStdString();
    }
    // Both lists are sorted, so the order of the explorer's rows does not matter.
    listed.sort();
    EXPECT_EQ(listed, expected);
}
