/*
 * Checks how GetBetSizings turns a folder into tree items: which files count as plans, how items
 * are named and ordered, and that linked folders are skipped. Each test runs in a
 * TemporaryWorkingFolder where SetUp has already made BetSizings/B. writePlan stores a real plan,
 * and writeRaw stores any bytes. Describe flattens the returned items into one string so a whole
 * listing is compared at once, and Listing frees them afterwards.
 */
#include "widgets/sizing/BetSizingTree.h"

#include "model/settings/BetSizing.h"
#include "support/environment/TemporaryWorkingFolder.h"

#include <QFile>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

// The listing as text: "name[path]" per item, children in parentheses.
QString Describe(const QList<QTreeWidgetItem*>& items)
{
    QStringList parts;
    for (const QTreeWidgetItem* item : items) {
        QString part = item->text(0) + '[' + item->data(0, Qt::UserRole).toString() + ']';
        // Folders carry an empty path, so they show as name[]. The parenthesised part appears only
        // when there are children, which is why the empty folder reads just empty[].
        if (item->childCount() > 0) {
            QList<QTreeWidgetItem*> children;
            for (int i = 0; i < item->childCount(); ++i)
                children.append(item->child(i));
            part += '(' + Describe(children) + ')';
        }
        parts.append(part);
    }
    return parts.join(' ');
}

// Owns a listing, as the tree view would.
struct Listing {
    explicit Listing(const QDir& dir) : items(GetBetSizings(dir)) {}
    // Deleting the top-level items is enough, since a QTreeWidgetItem deletes its children with
    // it.
    ~Listing() { qDeleteAll(items); }
    QList<QTreeWidgetItem*> items;
};

class BetSizingTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir().mkpath("BetSizings/B"));
    }

    static void writeRaw(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    static void writePlan(const QString& path)
    {
        ASSERT_TRUE(WriteBetSizingFile(path, BetSizing::Default(1)));
    }

    TemporaryWorkingFolder folder_;
};

TEST_F(BetSizingTreeTest, ListsSizingFilesAndFoldersByNameWithoutRegardToCase)
{
    writePlan("BetSizings/a.bin");
    writePlan("BetSizings/B/c.bin");
    writeRaw("BetSizings/d.txt", "not a plan");
    writePlan("BetSizings/Big.old.bin");
    const QByteArray plan = GetBufferFromBetSizing(BetSizing::Default(1));
    // Both files put a four-byte prefix before a plan: this one adds a trailing byte, the next
    // uses different leading bytes, and the expected listing leaves both out.
    writeRaw("BetSizings/e.bin", QByteArray("\x28\x08\x55\xe3", 4) + plan + '\0');
    writeRaw("BetSizings/f.bin", QByteArray("\x29\x08\x55\xe3", 4) + plan);
    ASSERT_TRUE(QDir().mkpath("BetSizings/empty"));

    Listing listing{QDir("BetSizings")};
    // d.txt is not listed, and Big.old.bin shows as Big, so the name stops at the first dot. a, B,
    // Big and empty sort as if case did not matter.
    EXPECT_EQ(Describe(listing.items).toStdString(),
              "a[BetSizings/a.bin] B[](c[BetSizings/B/c.bin]) Big[BetSizings/Big.old.bin] empty[]");

    // The name comes from the file name: the plan written there was Default(1), yet it reads back
    // as Big.
    const std::optional<BetSizing> big =
        ReadBetSizingFile(listing.items.at(2)->data(0, Qt::UserRole).toString());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->name, "Big");
}

TEST_F(BetSizingTreeTest, MissingOrEmptyFolderListsNothing)
{
    EXPECT_TRUE(Listing{QDir("NoSuchFolder")}.items.isEmpty());
    EXPECT_TRUE(Listing{QDir("BetSizings/B")}.items.isEmpty());
}

TEST_F(BetSizingTreeTest, LinkedFoldersAreNotFollowed)
{
    writePlan("BetSizings/a.bin");
    ASSERT_TRUE(QDir().mkpath("Elsewhere"));
    writePlan("Elsewhere/x.bin");
    ASSERT_TRUE(QFile::link(QDir("Elsewhere").absolutePath(), "BetSizings/Outside"));
    // A link back to the listed folder itself would otherwise be listed without end.
    ASSERT_TRUE(QFile::link(QDir("BetSizings").absolutePath(), "BetSizings/Loop"));

    Listing listing{QDir("BetSizings")};
    EXPECT_EQ(Describe(listing.items).toStdString(), "a[BetSizings/a.bin] B[]");
}

} // namespace
