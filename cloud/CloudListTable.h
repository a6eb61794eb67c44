#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class QTableWidget;
struct CloudEndpoint;

// What the cloud's list windows share: their table's look and the list request.

// Header captions and column widths; the vertical scroll bar always on, rows of a fixed
// height without a header, one whole row selected at a time, no editing.
void SetUpSituationTable(QTableWidget* table, const QStringList& headers, const std::vector<int>& widths);

// Runs a list request and leaves its payload in `payload` when it holds at least one whole
// record of `recordSize` bytes. A failure is shown in a box titled "Situations Error"; a
// payload shorter than one record is dropped without a word.
bool FetchSituationList(const CloudEndpoint& host, qint32 opcode, const QString& login, const QString& accessToken,
                        int recordSize, int waitMs, QByteArray& payload);
