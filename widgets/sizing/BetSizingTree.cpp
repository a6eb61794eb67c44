#include "widgets/sizing/BetSizingTree.h"

#include "model/settings/BetSizing.h"

#include <QFileInfo>
#include <QTreeWidgetItem>

namespace {

QTreeWidgetItem* MakeItem(const QFileInfo& entry, const QString& path)
{
    auto* item = new QTreeWidgetItem(QStringList{entry.baseName()});
    item->setData(0, Qt::UserRole, path);
    return item;
}

} // namespace

QList<QTreeWidgetItem*> GetBetSizings(const QDir& CurDir)
{
    // Without QDir::System: pipes, sockets and devices are never listed, let alone opened.
    const QFileInfoList entries = CurDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                       QDir::Name | QDir::IgnoreCase);
    QList<QTreeWidgetItem*> items;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // A linked folder may lead back up the tree and would be listed without end.
            if (entry.isSymLink())
                continue;
            QTreeWidgetItem* folder = MakeItem(entry, QString());
            folder->addChildren(GetBetSizings(QDir(entry.filePath())));
            items.append(folder);
        } else if (ReadBetSizingFile(entry.filePath())) {
            items.append(MakeItem(entry, entry.filePath()));
        }
    }
    return items;
}
