/*
 * Converts a palette colour to and from a blob of four 32-bit integers, red, green, blue and
 * alpha, read with ByteReader and written with ByteWriter.
 */
#include "widgets/cards/ColourBlob.h"

#include "model/formats/ByteStream.h"

namespace {

constexpr int kColourComponentCount = 4;   // red, green, blue, alpha

} // namespace

std::optional<QColor> ColourFromBlob(const QByteArray& blob)
{
    ByteReader in(blob);
    qint32 components[kColourComponentCount] = {};
    for (qint32& component : components)
        in.getI32(component);
    // All four reads are tried before the reader's state is checked, so one check covers every
    // component.
    if (!in.ok())
        return std::nullopt;
    for (qint32 component : components)
        if (component < 0 || component > 255)
            return std::nullopt;
    return QColor(components[0], components[1], components[2], components[3]);
}

QByteArray BlobFromColour(const QColor& colour)
{
    QByteArray blob;
    ByteWriter out(blob);
    if (!colour.isValid()) {
        // An invalid colour writes 4 * 4 = 16 zero bytes, the same length as a real colour.
        out.putZeros(kColourComponentCount * int(sizeof(qint32)));
        return blob;
    }
    for (int component : {colour.red(), colour.green(), colour.blue(), colour.alpha()})
        out.putI32(component);
    return blob;
}
