#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <type_traits>

// Every binary format of the system is little-endian with 32-bit integers and floats,
// 64-bit masks and fixed-width zero-padded 8-bit text fields. These two types carry the
// cursor and the bounds so that format code reads like the table it implements.

// Appends to a growing QByteArray.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}

    template <typename T>
    void put(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain numbers only");
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "formats are written in host order");
        out_.append(bytes, int(sizeof(T)));
    }
    void putI32(qint32 v) { put(v); }
    void putU32(quint32 v) { put(v); }
    void putI64(qint64 v) { put(v); }
    void putF32(float v) { put(v); }
    void putF64(double v) { put(v); }
    void putU8(quint8 v) { put(v); }
    void putBytes(const char* data, int size) { out_.append(data, size); }
    void putBytes(const QByteArray& data) { out_.append(data); }
    // A fixed-width field: the 8-bit text cut to `width` bytes, zero-padded.
    void putText(const QByteArray& text, int width)
    {
        const int n = qMin(text.size(), width);
        out_.append(text.constData(), n);
        out_.append(width - n, '\0');
    }
    void putZeros(int count) { out_.append(count, '\0'); }
    // Overwrites a 32-bit field written earlier: a size that is known only once what it
    // measures has been appended. `offset` must lie within what is written.
    void putI32At(int offset, qint32 value)
    {
        Q_ASSERT(offset >= 0 && offset <= out_.size() - int(sizeof(value)));
        std::memcpy(out_.data() + offset, &value, sizeof(value));
    }

    int size() const { return out_.size(); }

private:
    QByteArray& out_;
};

// One i32 as the four bytes a stream carries it in.
inline QByteArray WordBytes(qint32 value)
{
    QByteArray bytes;
    ByteWriter(bytes).putI32(value);
    return bytes;
}

// Reads from a bounded buffer. Any read past the end fails, leaves the value untouched and
// marks the reader failed; later reads fail too, so a format reader can check ok() once.
class ByteReader {
public:
    ByteReader(const char* data, qsizetype size) : data_(data), size_(size < 0 ? 0 : size) {}
    explicit ByteReader(const QByteArray& bytes) : ByteReader(bytes.constData(), bytes.size()) {}

    template <typename T>
    bool get(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain numbers only");
        if (!has(qsizetype(sizeof(T))))
            return fail();
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += qsizetype(sizeof(T));
        return true;
    }
    bool getI32(qint32& v) { return get(v); }
    bool getU32(quint32& v) { return get(v); }
    bool getI64(qint64& v) { return get(v); }
    bool getF32(float& v) { return get(v); }
    bool getF64(double& v) { return get(v); }
    bool getU8(quint8& v) { return get(v); }

    bool getBytes(char* dest, qsizetype count)
    {
        if (count < 0 || !has(count))
            return fail();
        std::memcpy(dest, data_ + pos_, size_t(count));
        pos_ += count;
        return true;
    }
    // A view of the next `count` bytes, which are consumed; empty and failed when short.
    bool getView(const char*& view, qsizetype count)
    {
        if (count < 0 || !has(count))
            return fail();
        view = data_ + pos_;
        pos_ += count;
        return true;
    }
    // A fixed-width text field: the bytes up to the first zero, as UTF-8.
    bool getText(QString& text, int width)
    {
        const char* field = nullptr;
        if (!getView(field, width))
            return false;
        text = QString::fromUtf8(field, int(qstrnlen(field, uint(width))));
        return true;
    }
    bool skip(qsizetype count)
    {
        if (count < 0 || !has(count))
            return fail();
        pos_ += count;
        return true;
    }
    bool seek(qsizetype pos)
    {
        if (pos < 0 || pos > size_)
            return fail();
        pos_ = pos;
        return true;
    }

    bool has(qsizetype count) const { return ok_ && count <= size_ - pos_; }
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return size_ - pos_; }
    qsizetype size() const { return size_; }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == size_; }

private:
    bool fail()
    {
        ok_ = false;
        return false;
    }

    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};
