#!/usr/bin/python3
# The benchmark's 100-page report made by ReportLab (Debian's python3-reportlab), with the same
# page, margins, columns, texts and face (an embedded subset of Noto Sans, compression on) as
# bench_pdf's and tcpdf_report.php's, from rows in memory to bytes.
#   python3 reportlab_report.py ROWS REGULAR_TTF BOLD_TTF [OUT.pdf]
#     Prints: ms=<layout and writing> bytes=<size> pages=<pages>.
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import BaseDocTemplate, Frame, PageTemplate, Paragraph, Spacer, Table, TableStyle
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.enums import TA_JUSTIFY, TA_RIGHT

GREY = (158 / 255, 158 / 255, 158 / 255)
LEFT = 28.346456692913385
TOP = 56.69291338582677
BOTTOM = 28.346456692913385
# The line height of Noto Sans in Norvado's layout, per point of text size.
LH = 1.362
TITLE = 'SALES REPORT'
RANGE = 'From 2024/04/01 To 2025/03/31'
FOOTER = 'Powered by Norvado'


class NumberedCanvas(canvas.Canvas):
    """Holds the pages back until the last, so that each footer can say "of N"."""

    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self._saved = []

    def showPage(self):
        self._saved.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self._saved)
        for state in self._saved:
            self.__dict__.update(state)
            self.setFont('NotoSans', 12)
            self.setFillColorRGB(*GREY)
            self.drawRightString(A4[0] - LEFT, BOTTOM + 28.35, 'Page %d of %d' % (self._pageNumber, count))
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)


def footer(c, doc):
    c.saveState()
    c.setFont('NotoSans', 12)
    c.setFillColorRGB(*GREY)
    c.drawString(LEFT, BOTTOM + 28.35, FOOTER)
    c.restoreState()


def later(c, doc):
    footer(c, doc)
    c.saveState()
    width = A4[0] - 2 * LEFT
    h = 13.2 * LH
    top = A4[1] - TOP
    c.setStrokeColorRGB(*GREY)
    c.setLineWidth(0.5)
    c.rect(LEFT, top - h, width, h)
    c.setFont('NotoSans', 13.2)
    c.setFillColorRGB(*GREY)
    c.drawString(LEFT, top - 13.2, TITLE)
    c.drawRightString(LEFT + width, top - 13.2, RANGE)
    c.restoreState()


def rows_of(count):
    data = []
    for i in range(1, count + 1):
        price = i * 12.5
        data.append([str(i), '%05d/ON/B2C/2024-25' % i, '2024/05/%02d' % (1 + i % 28), 'Customer %d' % (i % 97),
                     '%.2f' % price, '%.2f' % (price * 0.18), '%.2f' % (price * 1.18)])
    return data


def report(data):
    out = []
    width = A4[0] - 2 * LEFT
    footer_room = 28.35 + 12 * LH
    first = Frame(LEFT, BOTTOM + footer_room, width, A4[1] - TOP - BOTTOM - footer_room, 0, 0, 0, 0)
    later_top = TOP + 13.2 * LH + 28.35
    rest = Frame(LEFT, BOTTOM + footer_room, width, A4[1] - later_top - BOTTOM - footer_room, 0, 0, 0, 0)

    class Sink:
        def write(self, b):
            out.append(b)

    doc = BaseDocTemplate(Sink(), pagesize=A4, leftMargin=LEFT, rightMargin=LEFT, topMargin=TOP,
                          bottomMargin=BOTTOM, pageCompression=1, title=TITLE)
    doc.addPageTemplates([PageTemplate('first', [first], onPage=footer, autoNextPageTemplate='rest'),
                          PageTemplate('rest', [rest], onPage=later)])

    def line(text, font, size, align=0):
        return Paragraph(text, ParagraphStyle('p', fontName=font, fontSize=size, leading=size * LH, alignment=align))

    business = Table([[line('Wholesale and retail', 'NotoSans', 16.8),
                       line('+91 9123456780', 'NotoSans', 18, TA_RIGHT)],
                      [line('Shop 4, Market Yard, Nagpur 440001', 'NotoSans', 13.2),
                       line('accounts@srilakshmi.example', 'NotoSans', 15, TA_RIGHT)],
                      [line('GSTIN: 27AAACS1234K1Z2', 'NotoSans-Bold', 13.2),
                       line('www.srilakshmi.example', 'NotoSans', 15, TA_RIGHT)]],
                     colWidths=[width / 2, width / 2],
                     style=TableStyle([('LEFTPADDING', (0, 0), (-1, -1), 0), ('RIGHTPADDING', (0, 0), (-1, -1), 0),
                                       ('TOPPADDING', (0, 0), (-1, -1), 0), ('BOTTOMPADDING', (0, 0), (-1, -1), 0)]))
    title = Table([[line(TITLE, 'NotoSans', 13.2), line(RANGE, 'NotoSans', 13.2, TA_RIGHT)]],
                  colWidths=[width / 2, width / 2],
                  style=TableStyle([('LEFTPADDING', (0, 0), (-1, -1), 0), ('RIGHTPADDING', (0, 0), (-1, -1), 0)]))

    header = ['SL#', 'INVOICE#', 'DATE', 'CUSTOMER', 'PRICE', 'TAX', 'BILL']
    aligns = ['CENTER', 'CENTER', 'CENTER', 'LEFT', 'RIGHT', 'RIGHT', 'RIGHT']
    # Widths of the widest content, scaled to the page.
    widths = [pdfmetrics.stringWidth(h, 'NotoSans-Bold', 9.6) for h in header]
    for row in data:
        for c, text in enumerate(row):
            w = pdfmetrics.stringWidth(text, 'NotoSans', 9.6)
            if w > widths[c]:
                widths[c] = w
    widths = [w + 10 for w in widths]
    total = sum(widths)
    widths = [w * width / total for w in widths]
    style = [('FONT', (0, 0), (-1, 0), 'NotoSans-Bold', 9.6, 9.6 * LH), ('FONT', (0, 1), (-1, -1), 'NotoSans', 9.6, 9.6 * LH),
             ('GRID', (0, 0), (-1, -1), 1, (0, 0, 0)), ('VALIGN', (0, 0), (-1, -1), 'TOP'),
             ('LEFTPADDING', (0, 0), (-1, -1), 5), ('RIGHTPADDING', (0, 0), (-1, -1), 5),
             ('TOPPADDING', (0, 0), (-1, -1), 5), ('BOTTOMPADDING', (0, 0), (-1, -1), 5),
             ('ALIGN', (0, 0), (-1, 0), 'CENTER')]
    for c, a in enumerate(aligns):
        style.append(('ALIGN', (c, 1), (c, -1), a))
    table = Table([header] + data, colWidths=widths, repeatRows=1, style=TableStyle(style))

    declaration = Paragraph('DECLARATION: We declare that this report shows the actual sales of the period and that all '
                            'particulars are true and correct (E&amp;OE).',
                            ParagraphStyle('d', fontName='NotoSans', fontSize=10, leading=11, alignment=TA_JUSTIFY))
    story = [line('Sri Lakshmi Traders', 'NotoSans-Bold', 24), business, Spacer(0, 20), title, Spacer(0, 5), table,
             Spacer(0, 20), declaration, Spacer(0, 14.17),
             line('For Sri Lakshmi Traders', 'NotoSans', 15.6, TA_RIGHT), Spacer(0, 20),
             line('Authorised Signatory', 'NotoSans', 13.2, TA_RIGHT)]
    doc.build(story, canvasmaker=NumberedCanvas)
    return b''.join(out), doc.page


def main():
    rows, regular, bold = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    pdfmetrics.registerFont(TTFont('NotoSans', regular))
    pdfmetrics.registerFont(TTFont('NotoSans-Bold', bold))
    start = time.perf_counter()
    data = rows_of(rows)
    pdf, pages = report(data)
    ms = (time.perf_counter() - start) * 1000
    if len(sys.argv) > 4:
        with open(sys.argv[4], 'wb') as f:
            f.write(pdf)
    print('ms=%.3f bytes=%d pages=%d' % (ms, len(pdf), pages))


main()
