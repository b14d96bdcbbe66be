<?php
// The benchmark's report made by TCPDF: the same page, margins, columns, texts and face (an
// embedded subset of Noto Sans, compression on) as bench_pdf's, rows in memory to bytes.
//   php tcpdf_report.php ROWS FONT_DIR REGULAR_TTF BOLD_TTF [OUT.pdf]
// Prints one line: ms=<layout and writing> bytes=<size> pages=<pages> peak_kb=<PHP's peak>.
error_reporting(E_ALL & ~E_DEPRECATED);
require_once('/usr/share/php/tcpdf/tcpdf.php');

[$script, $rows, $fontDir, $regularTtf, $boldTtf] = $argv;
$out = $argv[5] ?? '';
$rows = (int)$rows;

// Converting the faces into TCPDF's own form is done once and kept, outside the timing.
if (!is_dir($fontDir))
    mkdir($fontDir, 0777, true);
$regular = TCPDF_FONTS::addTTFfont($regularTtf, 'TrueTypeUnicode', '', 32, $fontDir . '/');
$bold = TCPDF_FONTS::addTTFfont($boldTtf, 'TrueTypeUnicode', '', 32, $fontDir . '/');

const GREY = [158, 158, 158];
const LEFT = 28.346456692913385;
const TOP = 56.69291338582677;
const BOTTOM = 28.346456692913385;
// The row height of the report in Norvado's layout: a 9.6 pt Noto Sans line and 5 pt padding.
const LINE = 9.6 * 1.362;

class Report extends TCPDF {
    public $regularFont;
    public function Footer() {
        $w = $this->getPageWidth() - 2 * LEFT;
        $this->SetFont($this->regularFont, '', 12);
        $this->SetTextColorArray(GREY);
        $this->SetXY(LEFT, $this->getPageHeight() - BOTTOM - 28.35 - 12 * 1.362);
        $this->Cell($w / 2, 12 * 1.362, 'Powered by Norvado', 0, 0, 'L', false, '', 0, true, 'T', 'T');
        $this->Cell($w / 2, 12 * 1.362, 'Page ' . $this->getAliasNumPage() . ' of ' . $this->getAliasNbPages(), 0, 0, 'R',
                    false, '', 0, true, 'T', 'T');
    }
}

$start = microtime(true);

$pdf = new Report('P', 'pt', 'A4', true, 'UTF-8', false);
$pdf->regularFont = $regular;
$pdf->AddFont($regular, '', $fontDir . '/' . $regular . '.php');
$pdf->AddFont($bold, '', $fontDir . '/' . $bold . '.php');
$pdf->setCompression(true);
$pdf->setFontSubsetting(true);
$pdf->SetFont($regular, '', 12);
$pdf->setPrintHeader(false);
$pdf->setPrintFooter(true);
$pdf->SetMargins(LEFT, TOP, LEFT);
$pdf->SetAutoPageBreak(false);
$pdf->setCellPaddings(5, 5, 5, 5);
$pdf->setCellMargins(0, 0, 0, 0);
$pdf->AddPage();
$width = $pdf->getPageWidth() - 2 * LEFT;
$bottom = $pdf->getPageHeight() - BOTTOM - 28.35 - 12 * 1.362;

// The business block.
$pdf->SetTextColor(0, 0, 0);
$pdf->SetFont($bold, '', 24);
$pdf->setCellPaddings(0, 0, 0, 0);
$pdf->Cell($width, 24 * 1.362, 'Sri Lakshmi Traders', 0, 1, 'L');
$y = $pdf->GetY();
$pdf->SetFont($regular, '', 16.8);
$pdf->Cell($width / 2, 16.8 * 1.362, 'Wholesale and retail', 0, 2, 'L');
$pdf->SetFont($regular, '', 13.2);
$pdf->Cell($width / 2, 13.2 * 1.362, 'Shop 4, Market Yard, Nagpur 440001', 0, 2, 'L');
$pdf->SetFont($bold, '', 13.2);
$pdf->Cell($width / 2, 13.2 * 1.362, 'GSTIN: 27AAACS1234K1Z2', 0, 2, 'L');
$end = $pdf->GetY();
$pdf->SetXY(LEFT + $width / 2, $y);
$pdf->SetFont($regular, '', 18);
$pdf->Cell($width / 2, 18 * 1.362, '+91 9123456780', 0, 2, 'R');
$pdf->SetFont($regular, '', 15);
$pdf->Cell($width / 2, 15 * 1.362, 'accounts@srilakshmi.example', 0, 2, 'R');
$pdf->Cell($width / 2, 15 * 1.362, 'www.srilakshmi.example', 0, 2, 'R');
$pdf->SetXY(LEFT, max($end, $pdf->GetY()) + 20);
$pdf->SetFont($regular, '', 13.2);
$pdf->Cell($width / 2, 13.2 * 1.362, 'SALES REPORT', 0, 0, 'L');
$pdf->Cell($width / 2, 13.2 * 1.362, 'From 2024/04/01 To 2025/03/31', 0, 1, 'R');
$pdf->SetY($pdf->GetY() + 5);

// The table: widths of the widest content, scaled to the page.
$header = ['SL#', 'INVOICE#', 'DATE', 'CUSTOMER', 'PRICE', 'TAX', 'BILL'];
$aligns = ['C', 'C', 'C', 'L', 'R', 'R', 'R'];
$data = [];
for ($i = 1; $i <= $rows; ++$i) {
    $price = $i * 12.5;
    $data[] = [(string)$i, sprintf('%05d/ON/B2C/2024-25', $i), '2024/05/' . sprintf('%02d', 1 + $i % 28),
               'Customer ' . ($i % 97), sprintf('%.2f', $price), sprintf('%.2f', $price * 0.18), sprintf('%.2f', $price * 1.18)];
}
$measureStart = microtime(true);
$widths = [];
foreach ($header as $c => $h)
    $widths[$c] = $pdf->GetStringWidth($h, $bold, '', 9.6);
foreach ($data as $row)
    foreach ($row as $c => $text)
        $widths[$c] = max($widths[$c], $pdf->GetStringWidth($text, $regular, '', 9.6));
$sum = 0;
foreach ($widths as $c => $w) {
    $widths[$c] = $w + 10;
    $sum += $widths[$c];
}
foreach ($widths as $c => $w)
    $widths[$c] = $w * $width / $sum;
if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "measure %.1f ms\n", (microtime(true) - $measureStart) * 1000);
$drawStart = microtime(true);

$pdf->SetLineWidth(1);
$pdf->SetDrawColor(0, 0, 0);
$pdf->setCellPaddings(5, 5, 5, 5);
$rowHeight = LINE + 10;
$drawHeader = function () use ($pdf, $header, $widths, $bold, $rowHeight) {
    $pdf->SetFont($bold, '', 9.6);
    foreach ($header as $c => $h)
        $pdf->Cell($widths[$c], $rowHeight, $h, 1, 0, 'C', false, '', 0, true, 'T', 'T');
    $pdf->Ln();
};
$drawHeader();
$pdf->SetFont($regular, '', 9.6);
foreach ($data as $row) {
    if ($pdf->GetY() + $rowHeight > $bottom) {
        $pdf->AddPage();
        // The boxed header of the later pages.
        $pdf->SetFont($regular, '', 13.2);
        $pdf->SetTextColorArray(GREY);
        $pdf->SetDrawColorArray(GREY);
        $pdf->SetLineWidth(0.5);
        $pdf->setCellPaddings(0, 0, 0, 0);
        $pdf->Cell($width / 2, 13.2 * 1.362, 'SALES REPORT', 'LTB', 0, 'L');
        $pdf->Cell($width / 2, 13.2 * 1.362, 'From 2024/04/01 To 2025/03/31', 'RTB', 1, 'R');
        $pdf->SetY($pdf->GetY() + 28.35);
        $pdf->SetTextColor(0, 0, 0);
        $pdf->SetDrawColor(0, 0, 0);
        $pdf->SetLineWidth(1);
        $pdf->setCellPaddings(5, 5, 5, 5);
        $drawHeader();
        $pdf->SetFont($regular, '', 9.6);
    }
    foreach ($row as $c => $text)
        $pdf->Cell($widths[$c], $rowHeight, $text, 1, 0, $aligns[$c], false, '', 0, true, 'T', 'T');
    $pdf->Ln();
}

if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "table %.1f ms\n", (microtime(true) - $drawStart) * 1000);
// Declaration and closing block.
$pdf->SetY($pdf->GetY() + 20);
$pdf->SetFont($regular, '', 10);
$pdf->setCellPaddings(0, 0, 0, 0);
$pdf->MultiCell($width, 0, 'DECLARATION: We declare that this report shows the actual sales of the period and that all particulars are true and correct (E&OE).', 0, 'J');
$pdf->SetFont($regular, '', 15.6);
$pdf->Cell($width, 15.6 * 1.362, 'For Sri Lakshmi Traders', 0, 1, 'R');
$pdf->SetFont($regular, '', 13.2);
$pdf->SetY($pdf->GetY() + 20);
$pdf->Cell($width, 13.2 * 1.362, 'Authorised Signatory', 0, 1, 'R');

$pages = $pdf->getNumPages();
$outputStart = microtime(true);
$bytes = $pdf->Output('', 'S');
if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "output %.1f ms\n", (microtime(true) - $outputStart) * 1000);
$ms = (microtime(true) - $start) * 1000;
if ($out !== '')
    file_put_contents($out, $bytes);
printf("ms=%.3f bytes=%d pages=%d peak_kb=%d\n", $ms, strlen($bytes), $pages, memory_get_peak_usage(true) / 1024);
