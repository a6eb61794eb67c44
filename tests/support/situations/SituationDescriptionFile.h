#pragma once

#include "model/cards/Cards.h"
#include "model/formats/ByteStream.h"
#include "model/formats/SituationFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>
#include <limits>

// What the folder views show of a situation file: its description. The tree and results
// blocks stay empty, which the description reader does not look into.
struct SituationDescriptionFile {
    std::vector<int> cards = {MakeCard(12, 0), MakeCard(11, 1), MakeCard(5, 2)};   // Ah Kd 7s
    float effStack = 100.0f;
    float startPot = 10.0f;
    float ranges[2] = {50.0f, 25.0f};
    float epsilon = std::numeric_limits<float>::quiet_NaN();

    QByteArray bytes() const
    {
        QByteArray out;
        ByteWriter writer(out);
        writer.putU32(SituationFileMagic);
        writer.putI32(0);
        writer.putI32(0);
        writer.putI32(kDescriptionSize);
        writer.putF32(ranges[0]);
        writer.putF32(ranges[1]);
        int placed = 0;
        for (int card : cards) {
            writer.putI32(card);
            ++placed;
        }
        for (; placed < kBoardCardCount; ++placed)
            writer.putI32(kNoCard);
        writer.putI32(int(cards.size()));
        writer.putF32(effStack);
        writer.putF32(startPot);
        writer.putF32(epsilon);
        return out;
    }

    bool write(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes()) == bytes().size();
    }
};

// A file that no folder view lists.
inline bool WriteNotASituation(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("not a situation") > 0;
}
