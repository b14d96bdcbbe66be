/*
 * Parses ESC/POS bytes back into a list of elements: text lines, feeds, cuts, QR codes, pictures
 * and unknown bytes. One pass moves a cursor through the job, and style commands change the
 * current style without producing an element. Text and bit-image bands are held back until
 * something ends them, and the code that adds other elements writes those out first, so the list
 * keeps the order of the job. Offsets in the command handlers count from the command's first byte,
 * so the cursor moves only after the parameters are read.
 */
#include "platform/escpos/escpos_reader.h"

namespace nv {
namespace {

class Reader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    QList<EscPosElement> run()
    {
        while (m_at < m_bytes.size()) {
            const auto byte = static_cast<unsigned char>(m_bytes[m_at]);
            if (byte == 0x1B)
                escape();
            else if (byte == 0x1D)
                group();
            else if (byte == 0x0A) {
                ++m_at;
                endLine(true);
            } else if (byte == 0x0D) {
                ++m_at;
            } else if (byte < 0x20 && byte != 0x09) {
                unknown(1);
            } else {
                // A line takes the style in force at its first character. A style change in
                // mid-line neither splits the line nor alters that style.
                if (m_line.isEmpty())
                    m_lineStyle = m_style;
                m_line += QChar(byte);
                ++m_at;
            }
        }
        // Text without a final line feed still becomes a line. The separate closeImage() is needed
        // because endLine(false) returns early when no text is pending.
        endLine(false);
        closeImage();
        return m_out;
    }

private:
    // Gives -1 past the end, which matches no command byte, so a lone ESC or GS at the end of the
    // job becomes a one-byte Unknown.
    int at(int offset) const
    {
        const qsizetype i = m_at + offset;
        return i < m_bytes.size() ? static_cast<unsigned char>(m_bytes[i]) : -1;
    }
    bool has(int count) const { return m_at + count <= m_bytes.size(); }

    void endLine(bool fed)
    {
        // An empty line counts only when a line feed was read. Otherwise nothing is added and an
        // open picture stays open.
        if (m_line.isEmpty() && !fed)
            return;
        // An open picture came before this text, so it has to enter the list first.
        closeImage();
        EscPosElement line;
        line.style = m_line.isEmpty() ? m_style : m_lineStyle;
        line.text = m_line;
        m_out << line;
        m_line.clear();
    }
    void flush()
    {
        endLine(false);
    }
    // Writes out pending text and any open picture before the element, which keeps the list in job
    // order.
    void push(EscPosElement element)
    {
        flush();
        closeImage();
        m_out << element;
    }
    void unknown(int length)
    {
        EscPosElement element;
        element.kind = EscPosElement::Kind::Unknown;
        // The bytes are copied before the cursor moves past them.
        element.raw = m_bytes.mid(m_at, length);
        m_at += length;
        push(element);
    }
    // Parameters written as 0/1/2 or as the digits "0"/"1"/"2".
    static int digit(int value) { return value >= '0' && value <= '9' ? value - '0' : value; }

    void escape()
    {
        const int command = at(1);
        // Handles commands with one parameter byte. If that byte is cut off, the rest of the job
        // becomes one Unknown and the loop ends.
        auto three = [this](auto apply) {
            if (!has(3))
                return unknown(static_cast<int>(m_bytes.size() - m_at));
            apply(at(2));
            m_at += 3;
        };
        switch (command) {
        case '@': {
            m_at += 2;
            EscPosElement reset;
            reset.kind = EscPosElement::Kind::Reset;
            push(reset);
            m_style = {};
            return;
        }
        case 'a':
            return three([this](int n) {
                const int v = digit(n);
                m_style.align = v == 1 ? EscPosStyle::Align::Centre : v == 2 ? EscPosStyle::Align::Right : EscPosStyle::Align::Left;
            });
        case 'E':
            // The lowest bit is enough for both forms: the digit '1' is 49, which is odd, and '0'
            // is 48, which is even.
            return three([this](int n) { m_style.bold = (n & 1) != 0; });
        case 'M':
            return three([this](int n) { m_style.fontB = digit(n) == 1; });
        case '!':
            // One byte replaces font, weight and size together: 0x18 gives font A, bold, double
            // height and single width.
            return three([this](int n) {
                m_style.fontB = (n & 0x01) != 0;
                m_style.bold = (n & 0x08) != 0;
                m_style.height = (n & 0x10) ? 2 : 1;
                m_style.width = (n & 0x20) ? 2 : 1;
            });
        case 'd':
            if (!has(3))
                return unknown(static_cast<int>(m_bytes.size() - m_at));
            {
                EscPosElement feed;
                feed.kind = EscPosElement::Kind::Feed;
                feed.count = at(2);
                m_at += 3;
                push(feed);
            }
            return;
        // Skipped with their parameter and without an element. They do not end a pending line or
        // an open picture, so a spacing command between two bands leaves the picture whole.
        case '3': case 't': case 'J': case '-': case 'G':
            m_at += has(3) ? 3 : 2;
            return;
        case '2':
            m_at += 2;
            return;
        case '*':
            return bitImage();
        default:
            return unknown(has(2) ? 2 : 1);
        }
    }

    void group()
    {
        const int command = at(1);
        if (command == '!' && has(3)) {
            // Each size is stored less one, width in the upper half: 17 (0x11) gives width 2 and
            // height 2. The masks allow 1 to 8.
            const int n = at(2);
            m_style.width = ((n >> 4) & 0x07) + 1;
            m_style.height = (n & 0x07) + 1;
            m_at += 3;
            return;
        }
        if (command == 'V' && has(3)) {
            const int m = at(2);
            EscPosElement cut;
            cut.kind = EscPosElement::Kind::Cut;
            // A count of 1 marks a partial cut and 0 a full one. Forms 65 and 66 carry one more
            // byte, which is skipped when present.
            cut.count = (m == 1 || m == '1' || m == 66) ? 1 : 0;
            m_at += (m == 65 || m == 66) && has(4) ? 4 : 3;
            push(cut);
            return;
        }
        if (command == '(' && at(2) == 'k' && has(5)) {
            // The length is low byte first and counts what follows it: 3, 0 means a three-byte
            // body and a command of 8 bytes in all.
            const int length = at(3) + at(4) * 256;
            if (!has(5 + length))
                return unknown(static_cast<int>(m_bytes.size() - m_at));
            const QByteArray body = m_bytes.mid(m_at + 5, length);
            m_at += 5 + length;
            qr(body);
            return;
        }
        if (command == 'v' && at(2) == '0' && has(8)) {
            const int widthBytes = at(4) + at(5) * 256;
            const int rows = at(6) + at(7) * 256;
            if (!has(8 + widthBytes * rows))
                return unknown(static_cast<int>(m_bytes.size() - m_at));
            EscPosElement image;
            image.kind = EscPosElement::Kind::Image;
            image.imageWidth = widthBytes * 8;
            // Unpacks to one byte per dot, row by row, the highest bit leftmost: column 9 is bit 6
            // of the row's second byte.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < image.imageWidth; ++c)
                    image.dots += (at(8 + r * widthBytes + c / 8) >> (7 - c % 8)) & 1 ? '\1' : '\0';
            m_at += 8 + widthBytes * rows;
            push(image);
            return;
        }
        unknown(has(2) ? 2 : 1);
    }

    // Size, level and data are only remembered here; the element appears when 'Q' prints. They
    // stay set afterwards, so a second 'Q' yields the same code again.
    void qr(const QByteArray& body)
    {
        if (body.size() < 2 || body[0] != '1')
            return;
        switch (body[1]) {
        case 'C':
            m_qrModule = body.size() > 2 ? static_cast<unsigned char>(body[2]) : 3;
            break;
        case 'E':
            // The digits '0' to '3' pick L, M, Q and H; values outside are clamped to the nearest
            // end.
            m_qrLevel = body.size() > 2 ? "LMQH"[qBound(0, static_cast<unsigned char>(body[2]) - '0', 3)] : 'L';
            break;
        case 'P':
            // Drops the three bytes ahead of the data, which the generator writes as '1', 'P',
            // '0'.
            m_qrData = body.mid(3);
            break;
        case 'Q': {
            EscPosElement code;
            code.kind = EscPosElement::Kind::Qr;
            code.style = m_style;
            code.text = QString::fromLatin1(m_qrData);
            code.count = m_qrModule;
            code.qrLevel = m_qrLevel;
            push(code);
            break;
        }
        default:
            break;
        }
    }

    // ESC * m nL nH: one band of 8 or 24 dot rows; bands that follow each other make one picture.
    void bitImage()
    {
        if (!has(5))
            return unknown(static_cast<int>(m_bytes.size() - m_at));
        const int mode = at(2);
        const int columns = at(3) + at(4) * 256;
        const int rowsPerBand = (mode == 32 || mode == 33) ? 24 : 8;
        const int bytesPerColumn = rowsPerBand / 8;
        if (!has(5 + columns * bytesPerColumn))
            return unknown(static_cast<int>(m_bytes.size() - m_at));
        // Text between two bands closes the picture here, so the next band starts a new one.
        // Without text, a band of the same width joins the open picture.
        flush();
        if (!m_image || m_image->imageWidth != columns) {
            closeImage();
            m_image = EscPosElement{};
            m_image->kind = EscPosElement::Kind::Image;
            m_image->imageWidth = columns;
        }
        QByteArray band(columns * rowsPerBand, '\0');
        // The job stores columns and the element stores rows, so each bit is moved. With 384
        // columns, column 5, byte 2, bit 3 is row 19 and lands at 19 * 384 + 5 = 7301.
        for (int c = 0; c < columns; ++c)
            for (int b = 0; b < bytesPerColumn; ++b) {
                const int value = at(5 + c * bytesPerColumn + b);
                for (int bit = 0; bit < 8; ++bit)
                    if (value & (0x80 >> bit))
                        band[(b * 8 + bit) * columns + c] = '\1';
            }
        // Whole rows are appended, so bands stack downwards without rearranging earlier dots.
        m_image->dots += band;
        m_at += 5 + columns * bytesPerColumn;
        // The line feed that ends a band belongs to the picture.
        if (at(0) == 0x0A)
            ++m_at;
    }
    void closeImage()
    {
        if (!m_image)
            return;
        EscPosElement image = *m_image;
        m_image.reset();
        m_out << image;
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    EscPosStyle m_style;
    EscPosStyle m_lineStyle;
    QString m_line;
    QList<EscPosElement> m_out;
    std::optional<EscPosElement> m_image;
    QByteArray m_qrData;
    int m_qrModule = 3;
    char m_qrLevel = 'L';
};

}  // namespace

QList<EscPosElement> readEscPos(const QByteArray& bytes)
{
    return Reader(bytes).run();
}

}  // namespace nv
