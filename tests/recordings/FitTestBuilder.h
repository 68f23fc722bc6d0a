/*
 * Builds FIT files byte by byte for the decoder's tests. Define writes a definition record and
 * remembers its fields under the local number. Data and Compressed then write values against that
 * definition, so every local number must be defined before its messages. Raw appends arbitrary
 * bytes. File wraps the collected data in a header and two check sums, and can be called again as
 * more messages are added.
 */
#pragma once
// FIT files built byte by byte for the decoder's tests: definitions, data messages, compressed
// timestamps and raw bytes, then the header and check sums.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <map>
#include <vector>

namespace fittest {

// Base-type bytes written verbatim into the third byte of each field definition.
constexpr uint8_t kEnum = 0, kUint8 = 2, kUint16 = 0x84, kSint32 = 0x85, kUint32 = 0x86;

// One field definition: field number, size in bytes and base type. Size also decides how many
// bytes Put writes for the field's value.
struct TField {
    uint8_t Number, Size, Type;
};

// Writes FIT files: definitions, data messages (one value per field, in the definition's
// byte order), compressed-timestamp messages and raw bytes, then header and check sums.
class TFitBuilder {
public:
    // The record header carries 0x40, plus 0x20 when developer fields follow, OR'd with ALocal. A
    // reserved zero byte and an architecture byte (1 for big-endian) come next. The global number
    // is written in the same byte order the data messages will use.
    TFitBuilder &Define(int ALocal, uint16_t AGlobal, std::vector<TField> AFields, bool ABigEndian = false,
                        std::vector<TField> ADeveloper = {}) {
        FData += char(0x40 | (ADeveloper.empty() ? 0 : 0x20) | ALocal);
        FData += char(0);
        FData += char(ABigEndian ? 1 : 0);
        Put(AGlobal, 2, ABigEndian);
        FData += char(AFields.size());
        for (const TField &f : AFields)
            FData.append(char(f.Number)).append(char(f.Size)).append(char(f.Type));
        if (!ADeveloper.empty()) {
            FData += char(ADeveloper.size());
            for (const TField &f : ADeveloper)
                FData.append(char(f.Number)).append(char(f.Size)).append(char(0));
        }
        // A later Define with the same local number replaces this entry, just as a redefinition in
        // the file does.
        FLocal[ALocal] = {std::move(AFields), std::move(ADeveloper), ABigEndian};
        return *this;
    }
    TFitBuilder &Data(int ALocal, const std::vector<qint64> &AValues) {
        FData += char(ALocal);
        return Values(ALocal, AValues);
    }
    TFitBuilder &Compressed(int ALocal, int AOffset, const std::vector<qint64> &AValues) {
        // A compressed header packs 0x80, the local number shifted by five bits and the time
        // offset into one byte. ALocal must be 0..3 and AOffset 0..31 to keep the bits apart.
        FData += char(0x80 | ALocal << 5 | AOffset);
        return Values(ALocal, AValues);
    }
    TFitBuilder &Raw(const QByteArray &ABytes) {
        FData += ABytes;
        return *this;
    }
    QByteArray File(int AHeaderSize = 14, const char *ASignature = ".FIT") const {
        QByteArray header;
        header += char(AHeaderSize);
        header += char(0x10);
        // The size is written least significant byte first. For example, 300 data bytes give 2C 01
        // 00 00.
        header += QByteArray("\x2d\x08", 2);   // profile 2093
        for (int i = 0; i < 4; ++i)
            header += char(quint32(FData.size()) >> (8 * i));
        header += QByteArray(ASignature, 4);
        // Only a 14-byte header gets its own check sum. Any other AHeaderSize leaves the header at
        // 12 bytes, whatever size byte it announces.
        if (AHeaderSize == 14)
            header += Crc(header);
        const QByteArray body = header + FData;
        // The final check sum covers the header and the data together.
        return body + Crc(body);
    }
    int DataSize() const { return int(FData.size()); }

private:
    struct TLocal {
        std::vector<TField> Fields, Developer;
        bool BigEndian = false;
    };
    TFitBuilder &Values(int ALocal, const std::vector<qint64> &AValues) {
        // at() throws for a local number that Define never saw. EXPECT_EQ reports a value count
        // that differs from the definition's field count.
        const TLocal &local = FLocal.at(ALocal);
        EXPECT_EQ(AValues.size(), local.Fields.size());
        for (size_t i = 0; i < local.Fields.size(); ++i)
            Put(AValues[i], local.Fields[i].Size, local.BigEndian);
        for (const TField &f : local.Developer)
            FData += QByteArray(f.Size, char(0xAB));
        return *this;
    }
    // Writes the low ASize bytes of AValue. For example, 0x1234 with size 2 gives 34 12, or 12 34
    // when big-endian. A negative value is written in two's complement through the quint64 cast.
    void Put(qint64 AValue, int ASize, bool ABigEndian) {
        for (int i = 0; i < ASize; ++i)
            FData += char(quint64(AValue) >> (8 * (ABigEndian ? ASize - 1 - i : i)));
    }
    // Updates a 16-bit value twice per byte from a 16-entry table, low four bits first and then
    // high four bits. The result is returned low byte first.
    static QByteArray Crc(const QByteArray &ABytes) {
        static const quint16 table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                          0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
        quint16 crc = 0;
        for (const char c : ABytes) {
            const quint8 byte = quint8(c);
            crc = quint16((crc >> 4) & 0x0FFF) ^ table[crc & 0xF] ^ table[byte & 0xF];
            crc = quint16((crc >> 4) & 0x0FFF) ^ table[crc & 0xF] ^ table[(byte >> 4) & 0xF];
        }
        return QByteArray().append(char(crc & 0xFF)).append(char(crc >> 8));
    }
    QByteArray FData;
    std::map<int, TLocal> FLocal;
};

// Field lists given to Define; Data's values must follow each list's order and count.
const std::vector<TField> kSessionFields{{253, 4, kUint32}, {2, 4, kUint32}, {5, 1, kEnum},
                                         {8, 4, kUint32},   {9, 4, kUint32}, {11, 2, kUint16}};
const std::vector<TField> kLapFields{{253, 4, kUint32}, {8, 4, kUint32}, {9, 4, kUint32},
                                     {11, 2, kUint16},  {14, 2, kUint16}, {15, 1, kUint8},
                                     {16, 1, kUint8},   {17, 1, kUint8},  {18, 1, kUint8}};
const std::vector<TField> kRecordFields{{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {2, 2, kUint16},
                                        {3, 1, kUint8},    {4, 1, kUint8},  {6, 2, kUint16}, {7, 2, kUint16}};

inline qint64 FitSeconds(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond) {
    // Turns a UTC calendar time into Unix seconds, then subtracts a fixed offset to get the
    // seconds the builder's timestamp fields take.
    return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond), Qt::UTC).toSecsSinceEpoch() -
           631065600;
}
// Fixed start time shared by the tests, in the seconds FitSeconds returns.
const qint64 T0 = FitSeconds(2013, 4, 11, 15, 32, 50);

// A ride of 6000 m in twenty minutes (three samples at 5 m/s) from AStart (FIT seconds), its
// session naming the sport number ASport.
inline QByteArray FitRide(qint64 AStart, int ASport) {
    TFitBuilder b;
    b.Define(0, 20, kRecordFields);
    for (int i = 0; i <= 2; ++i)
        b.Data(0, {AStart + i * 600, 0x1FFFFFFF, 0x0FFFFFFF, 3000, 140, 85, 5000, 200});
    // The session message is defined after the records, under local number 1. Its first value,
    // AStart+1200, is the time of the last record.
    b.Define(1, 18, kSessionFields).Data(1, {AStart + 1200, AStart, ASport, 1200000, 600000, 300});
    return b.File();
}

} // namespace fittest
