/*
 * Builds scripted replies as plain values, each helper filling in the status, type and headers of
 * its kind; nothing is sent from here. Only gzipped transforms its body.
 */
#include "fake_reply.h"

#include <QtEndian>

namespace tarvo::test {
namespace {

// CRC-32 computed bit by bit, without a table: "123456789" gives 0xcbf43926 and empty data gives
// 0.
quint32 crc32(const QByteArray &data) {
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// gzip is the raw deflate stream of qCompress (which adds a length, a zlib header and a checksum)
// between a gzip header and a gzip trailer.
QByteArray gzip(const QByteArray &plain) {
    const QByteArray zlib = qCompress(plain, 9);
    // Drops 4 length bytes and 2 header bytes in front and 4 checksum bytes behind: 30 bytes leave
    // 20.
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    // The length is explicit because the header contains zero bytes, which would end a C string.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += deflate;
    // Both values describe the uncompressed data and must be little-endian on every machine.
    quint32 trailer[2] = {qToLittleEndian(crc32(plain)), qToLittleEndian(quint32(plain.size()))};
    out.append(reinterpret_cast<const char *>(trailer), sizeof trailer);
    return out;
}

} // namespace

FakeReply FakeReply::json(QByteArray body, int status) {
    return FakeReply{status, "application/json", std::move(body), {}, {}, Behaviour::Normal};
}

// Labelled as HTML whatever the body holds.
FakeReply FakeReply::text(QByteArray body, int status) {
    return FakeReply{status, "text/html; charset=UTF-8", std::move(body), {}, {}, Behaviour::Normal};
}

FakeReply FakeReply::typed(QByteArray contentType, QByteArray body, int status) {
    return FakeReply{status, std::move(contentType), std::move(body), {}, {}, Behaviour::Normal};
}

FakeReply FakeReply::redirect(QByteArray location) {
    return FakeReply{302, {}, {}, {{"Location", std::move(location)}}, {}, Behaviour::Normal};
}

FakeReply FakeReply::misbehaving(Behaviour behaviour, QByteArray body) {
    return FakeReply{200, "application/json", std::move(body), {}, {}, behaviour};
}

FakeReply FakeReply::gzipped(const QByteArray &plain, QByteArray contentType) {
    return FakeReply{200, std::move(contentType), gzip(plain), {{"Content-Encoding", "gzip"}},
                     {},  Behaviour::Normal};
}

} // namespace tarvo::test
