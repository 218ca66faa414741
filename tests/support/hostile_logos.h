#pragma once

// Logo files that keep a renderer busy for minutes or take gigabytes, made on the spot, and
// their small, harmless forms (which must load, so that a refusal is the limit's doing).
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdio>

namespace HostileLogos {

// How long a pick took, and how often a 20-ms timer fired meanwhile: the event loop kept
// turning when it fired about every 20 ms.
struct Turns {
    qint64 ms = 0;
    int ticks = 0;
};

template <class Pick>
Turns whileTicking(Pick&& pick) {
    Turns turns;
    QTimer ticking;
    ticking.setInterval(20);
    QObject::connect(&ticking, &QTimer::timeout, [&turns] { ++turns.ticks; });
    ticking.start();
    QElapsedTimer clock;
    clock.start();
    pick();
    turns.ms = clock.elapsed();
    return turns;
}

// A PDF of the given objects (numbered from 1, the first one the catalogue), with its
// cross-reference table.
inline QByteArray pdfWith(const QList<QByteArray>& objects) {
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets) out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// 238 bytes: a page tree whose only kid is the tree itself.
inline QByteArray loopPdf() {
    return pdfWith({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"});
}

// A one-page PDF whose content stream, "0 0 1 1 re f\n" (a filled square) and then `repeats`
// times the 258 bytes before, is deflated with fixed codes: 15 bits for every 258 bytes, so
// 1,600,000 repeats (about 410 MB of drawing) take 3 MB.
inline QByteArray bombPdf(qint64 repeats = 1600000) {
    const QByteArray period("0 0 1 1 re f\n");  // 13 bytes
    QByteArray deflated("\x78\x01", 2);          // zlib header: deflate, no dictionary
    deflated.reserve(qsizetype(repeats * 15 / 8) + 64);
    quint64 acc = 0;
    int count = 0;
    const auto bits = [&](quint64 value, int n) {  // least significant bit first
        acc |= value << count;
        count += n;
        while (count >= 8) {
            deflated.append(char(acc & 0xff));
            acc >>= 8;
            count -= 8;
        }
    };
    const auto code = [&](quint32 value, int n) {  // Huffman codes go most significant bit first
        quint32 reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1u) << (n - 1 - i);
        bits(reversed, n);
    };
    bits(1, 1);  // the last block
    bits(1, 2);  // fixed codes
    for (const char c : period) code(0x30 + quint32(quint8(c)), 8);
    for (qint64 i = 0; i < repeats; ++i) {
        code(0xC5, 8);  // length 258
        code(7, 5);     // distance 13 to 16 ...
        bits(0, 2);     // ... 13
    }
    code(0, 7);  // end of block
    if (count > 0) deflated.append(char(acc & 0xff));
    // Adler-32 of what it inflates to: A = 1 + the sum of the bytes, B = the sum of A after
    // each byte, i.e. n + the sum of (n - i + 1) x_i, summed here per place in the period.
    constexpr quint64 mod = 65521;
    const quint64 n = quint64(period.size()) + quint64(repeats) * 258;
    quint64 a = 1, b = n % mod;
    for (qsizetype p = 0; p < period.size(); ++p) {
        const quint64 x = quint8(period[p]);
        const quint64 k = (n - quint64(p) + 12) / 13;  // bytes at places p + 1, p + 14, ...
        a = (a + (k % mod) * x) % mod;
        // the sum over j < k of (n - p - 13 j) = k (n - p) - 13 k (k - 1) / 2
        const quint64 weights = ((k % mod) * ((n - quint64(p)) % mod) % mod + mod -
                                 (13 * ((k * (k - 1) / 2) % mod)) % mod) % mod;
        b = (b + weights * x) % mod;
    }
    for (const quint64 part : {b >> 8, b, a >> 8, a}) deflated.append(char(part & 0xff));

    return pdfWith({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                    "<< /Length " + QByteArray::number(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" +
                        deflated + "\nendstream"});
}

// An SVG of `paths` small triangles, each its own path; 400,000 of them make about 18 MB.
inline QByteArray manySvg(int paths = 400000) {
    QByteArray out("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 1000 1000\">\n");
    out.reserve(qsizetype(paths) * 46 + 200);
    char line[96];
    for (int i = 0; i < paths; ++i) {
        const int n = std::snprintf(line, sizeof line, "<path d=\"M%d %dl9 9l-9 9z\" fill=\"#%06x\"/>\n", i % 1000,
                                    (i / 1000) % 1000, (i * 37) & 0xffffff);
        out.append(line, n);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace HostileLogos
