<?php
// The benchmark's reports made by TCPDF, with the same page, margins, columns, texts and face
// (an embedded subset of Noto Sans, compression on) as bench_pdf's, from rows in memory to bytes.
//   php tcpdf_report.php ROWS FONT_DIR REGULAR_TTF BOLD_TTF [OUT.pdf]
//     the 100-page portrait report of ROWS generated rows, made once.
//     Prints: ms=<layout and writing> bytes=<size> pages=<pages> peak_kb=<PHP's peak>.
//   php tcpdf_report.php --spec SPEC.json FONT_DIR REGULAR_TTF BOLD_TTF RUNS [OUT.pdf]
//     the report SPEC.json describes (business, title, range, landscape, columns with their
//     alignments and fixed widths, rows, totals, declaration), made RUNS times in this one
//     process; the rows are read before the first timing.
//     Prints: ms=<median> min_ms=<fastest> bytes=<size> pages=<pages> peak_kb=<PHP's peak>.
error_reporting(E_ALL & ~E_DEPRECATED);
require_once('/usr/share/php/tcpdf/tcpdf.php');

const GREY = [158, 158, 158];
const LEFT = 28.346456692913385;
const TOP = 56.69291338582677;
const BOTTOM = 28.346456692913385;
// The line height of Noto Sans in Norvado's layout, per point of text size.
const LH = 1.362;
// The row height of the report in Norvado's layout: a 9.6 pt line and 5 pt padding.
const LINE = 9.6 * LH;

class Report extends TCPDF {
    public $regularFont;
    public $footerText = 'Powered by Norvado';
    public function Footer() {
        $w = $this->getPageWidth() - 2 * LEFT;
        $this->SetFont($this->regularFont, '', 12);
        $this->SetTextColorArray(GREY);
        $this->SetXY(LEFT, $this->getPageHeight() - BOTTOM - 28.35 - 12 * LH);
        $this->Cell($w / 2, 12 * LH, $this->footerText, 0, 0, 'L', false, '', 0, true, 'T', 'T');
        $this->Cell($w / 2, 12 * LH, 'Page ' . $this->getAliasNumPage() . ' of ' . $this->getAliasNbPages(), 0, 0, 'R',
                    false, '', 0, true, 'T', 'T');
    }
}

function faces($fontDir, $regularTtf, $boldTtf) {
    // Converting the faces into TCPDF's own form is done once and kept, outside the timing.
    if (!is_dir($fontDir))
        mkdir($fontDir, 0777, true);
    return [TCPDF_FONTS::addTTFfont($regularTtf, 'TrueTypeUnicode', '', 32, $fontDir . '/'),
            TCPDF_FONTS::addTTFfont($boldTtf, 'TrueTypeUnicode', '', 32, $fontDir . '/')];
}

function newReport($orientation, $regular, $bold, $fontDir) {
    $pdf = new Report($orientation, 'pt', 'A4', true, 'UTF-8', false);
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
    return $pdf;
}

// The business block and the title row.
function heading($pdf, $regular, $bold, $width, $b, $title, $range) {
    $pdf->SetTextColor(0, 0, 0);
    $pdf->SetFont($bold, '', 24);
    $pdf->setCellPaddings(0, 0, 0, 0);
    $pdf->Cell($width, 24 * LH, $b['name'], 0, 1, 'L');
    $y = $pdf->GetY();
    $pdf->SetFont($regular, '', 16.8);
    $pdf->Cell($width / 2, 16.8 * LH, $b['description'], 0, 2, 'L');
    $pdf->SetFont($regular, '', 13.2);
    $pdf->Cell($width / 2, 13.2 * LH, $b['address'], 0, 2, 'L');
    $pdf->SetFont($bold, '', 13.2);
    $pdf->Cell($width / 2, 13.2 * LH, $b['tax_line'], 0, 2, 'L');
    $end = $pdf->GetY();
    $pdf->SetXY(LEFT + $width / 2, $y);
    $pdf->SetFont($regular, '', 18);
    $pdf->Cell($width / 2, 18 * LH, $b['contact'], 0, 2, 'R');
    $pdf->SetFont($regular, '', 15);
    $pdf->Cell($width / 2, 15 * LH, $b['email'], 0, 2, 'R');
    $pdf->Cell($width / 2, 15 * LH, $b['website'], 0, 2, 'R');
    $pdf->SetXY(LEFT, max($end, $pdf->GetY()) + 20);
    $pdf->SetFont($regular, '', 13.2);
    $pdf->Cell($width / 2, 13.2 * LH, $title, 0, 0, 'L');
    $pdf->Cell($width / 2, 13.2 * LH, $range, 0, 1, 'R');
    $pdf->SetY($pdf->GetY() + 5);
}

// A new page with the boxed header of the later pages, ready for the table's lines.
function laterPage($pdf, $regular, $width, $title, $range) {
    $pdf->AddPage();
    $pdf->SetFont($regular, '', 13.2);
    $pdf->SetTextColorArray(GREY);
    $pdf->SetDrawColorArray(GREY);
    $pdf->SetLineWidth(0.5);
    $pdf->setCellPaddings(0, 0, 0, 0);
    $pdf->Cell($width / 2, 13.2 * LH, $title, 'LTB', 0, 'L');
    $pdf->Cell($width / 2, 13.2 * LH, $range, 'RTB', 1, 'R');
    $pdf->SetY($pdf->GetY() + 28.35);
    $pdf->SetTextColor(0, 0, 0);
    $pdf->SetDrawColor(0, 0, 0);
    $pdf->SetLineWidth(1);
    $pdf->setCellPaddings(5, 5, 5, 5);
}

// The rows under their header, which comes again on each page after the boxed header.
function table($pdf, $regular, $bold, $width, $bottom, $header, $aligns, $widths, $data, $title, $range) {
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
            laterPage($pdf, $regular, $width, $title, $range);
            $drawHeader();
            $pdf->SetFont($regular, '', 9.6);
        }
        foreach ($row as $c => $text)
            $pdf->Cell($widths[$c], $rowHeight, $text, 1, 0, $aligns[$c], false, '', 0, true, 'T', 'T');
        $pdf->Ln();
    }
}

// The rows under their header as the program lays them out: a cell too narrow for its text
// wraps, and its row grows to the tallest cell.
function wrappedTable($pdf, $regular, $bold, $width, $bottom, $header, $aligns, $widths, $data, $title, $range) {
    $pdf->SetLineWidth(1);
    $pdf->SetDrawColor(0, 0, 0);
    $pdf->setCellPaddings(5, 5, 5, 5);
    $row = function ($cells, $font, $aligned) use ($pdf, $widths) {
        $pdf->SetFont($font, '', 9.6);
        $lines = 1;
        foreach ($cells as $c => $text)
            $lines = max($lines, $pdf->getNumLines($text, $widths[$c]));
        $h = $lines * LINE + 10;
        return [$h, function ($y) use ($pdf, $cells, $widths, $aligned, $h, $font) {
            $pdf->SetFont($font, '', 9.6);
            $x = LEFT;
            foreach ($cells as $c => $text) {
                $pdf->MultiCell($widths[$c], $h, $text, 1, $aligned ? $aligned[$c] : 'C', false, 0, $x, $y, true, 0,
                                false, true, $h, 'T');
                $x += $widths[$c];
            }
            $pdf->SetY($y + $h);
        }];
    };
    [$headerHeight, $drawHeader] = $row($header, $bold, null);
    $drawHeader($pdf->GetY());
    foreach ($data as $cells) {
        [$h, $draw] = $row($cells, $regular, $aligns);
        if ($pdf->GetY() + $h > $bottom) {
            laterPage($pdf, $regular, $width, $title, $range);
            $drawHeader($pdf->GetY());
        }
        $draw($pdf->GetY());
    }
}

// Widths of the widest content, scaled to the page.
function contentWidths($pdf, $regular, $bold, $width, $header, $data) {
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
    return scaled($widths, $width, $sum);
}

function scaled($widths, $width, $sum) {
    foreach ($widths as $c => $w)
        $widths[$c] = $w * $width / $sum;
    return $widths;
}

// The declaration and the closing block.
function closing($pdf, $regular, $width, $declaration, $name) {
    $pdf->SetY($pdf->GetY() + 20);
    $pdf->SetFont($regular, '', 10);
    $pdf->setCellPaddings(0, 0, 0, 0);
    $pdf->MultiCell($width, 0, $declaration, 0, 'J');
    $pdf->SetFont($regular, '', 15.6);
    $pdf->Cell($width, 15.6 * LH, 'For ' . $name, 0, 1, 'R');
    $pdf->SetFont($regular, '', 13.2);
    $pdf->SetY($pdf->GetY() + 20);
    $pdf->Cell($width, 13.2 * LH, 'Authorised Signatory', 0, 1, 'R');
}

function footBottom($pdf) {
    return $pdf->getPageHeight() - BOTTOM - 28.35 - 12 * LH;
}

// The report a spec file describes, made once: [bytes, pages].
function specReport($spec, $data, $regular, $bold, $fontDir) {
    $pdf = newReport($spec['landscape'] ? 'L' : 'P', $regular, $bold, $fontDir);
    $pdf->footerText = $spec['footer'];
    $width = $pdf->getPageWidth() - 2 * LEFT;
    heading($pdf, $regular, $bold, $width, $spec['business'], $spec['title'], $spec['range']);
    $widths = scaled($spec['widths'], $width, array_sum($spec['widths']));
    wrappedTable($pdf, $regular, $bold, $width, footBottom($pdf), $spec['header'], $spec['align'], $widths, $data,
                 $spec['title'], $spec['range']);
    // The totals table, as wide as the page, its columns of equal share.
    $pdf->SetY($pdf->GetY() + 20);
    $n = count($spec['totals_header']);
    $totalWidths = array_fill(0, $n, $width / $n);
    $totalAligns = array_fill(0, $n, 'R');
    $totalAligns[0] = 'C';
    table($pdf, $regular, $bold, $width, footBottom($pdf), $spec['totals_header'], $totalAligns, $totalWidths,
          [$spec['totals']], $spec['title'], $spec['range']);
    closing($pdf, $regular, $width, $spec['declaration'], $spec['business']['name']);
    $pages = $pdf->getNumPages();
    return [$pdf->Output('', 'S'), $pages];
}

if (($argv[1] ?? '') === '--spec') {
    [$script, $flag, $specFile, $fontDir, $regularTtf, $boldTtf] = $argv;
    $runs = max(1, (int)($argv[6] ?? 5));
    $out = $argv[7] ?? '';
    [$regular, $bold] = faces($fontDir, $regularTtf, $boldTtf);
    $spec = json_decode(file_get_contents($specFile), true);
    $data = $spec['rows'];
    $times = [];
    for ($i = 0; $i < $runs; ++$i) {
        $start = microtime(true);
        [$bytes, $pages] = specReport($spec, $data, $regular, $bold, $fontDir);
        $times[] = (microtime(true) - $start) * 1000;
    }
    sort($times);
    $median = $times[intdiv(count($times), 2)];
    if (count($times) % 2 == 0)
        $median = ($times[count($times) / 2 - 1] + $times[count($times) / 2]) / 2;
    if ($out !== '')
        file_put_contents($out, $bytes);
    printf("ms=%.3f min_ms=%.3f bytes=%d pages=%d peak_kb=%d\n", $median, $times[0], strlen($bytes), $pages,
           memory_get_peak_usage(true) / 1024);
    exit(0);
}

[$script, $rows, $fontDir, $regularTtf, $boldTtf] = $argv;
$out = $argv[5] ?? '';
$rows = (int)$rows;
[$regular, $bold] = faces($fontDir, $regularTtf, $boldTtf);

$start = microtime(true);

$pdf = newReport('P', $regular, $bold, $fontDir);
$width = $pdf->getPageWidth() - 2 * LEFT;
$bottom = footBottom($pdf);
heading($pdf, $regular, $bold, $width,
        ['name' => 'Sri Lakshmi Traders', 'description' => 'Wholesale and retail',
         'address' => 'Shop 4, Market Yard, Nagpur 440001', 'tax_line' => 'GSTIN: 27AAACS1234K1Z2',
         'contact' => '+91 9123456780', 'email' => 'accounts@srilakshmi.example', 'website' => 'www.srilakshmi.example'],
        'SALES REPORT', 'From 2024/04/01 To 2025/03/31');

$header = ['SL#', 'INVOICE#', 'DATE', 'CUSTOMER', 'PRICE', 'TAX', 'BILL'];
$aligns = ['C', 'C', 'C', 'L', 'R', 'R', 'R'];
$data = [];
for ($i = 1; $i <= $rows; ++$i) {
    $price = $i * 12.5;
    $data[] = [(string)$i, sprintf('%05d/ON/B2C/2024-25', $i), '2024/05/' . sprintf('%02d', 1 + $i % 28),
               'Customer ' . ($i % 97), sprintf('%.2f', $price), sprintf('%.2f', $price * 0.18), sprintf('%.2f', $price * 1.18)];
}
$measureStart = microtime(true);
$widths = contentWidths($pdf, $regular, $bold, $width, $header, $data);
if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "measure %.1f ms\n", (microtime(true) - $measureStart) * 1000);
$drawStart = microtime(true);
table($pdf, $regular, $bold, $width, $bottom, $header, $aligns, $widths, $data, 'SALES REPORT', 'From 2024/04/01 To 2025/03/31');
if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "table %.1f ms\n", (microtime(true) - $drawStart) * 1000);
closing($pdf, $regular, $width,
        'DECLARATION: We declare that this report shows the actual sales of the period and that all particulars are true and correct (E&OE).',
        'Sri Lakshmi Traders');

$pages = $pdf->getNumPages();
$outputStart = microtime(true);
$bytes = $pdf->Output('', 'S');
if (getenv('TCPDF_PARTS'))
    fprintf(STDERR, "output %.1f ms\n", (microtime(true) - $outputStart) * 1000);
$ms = (microtime(true) - $start) * 1000;
if ($out !== '')
    file_put_contents($out, $bytes);
printf("ms=%.3f bytes=%d pages=%d peak_kb=%d\n", $ms, strlen($bytes), $pages, memory_get_peak_usage(true) / 1024);
