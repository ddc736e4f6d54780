#pragma once
// The plan screen's placement and size rules as plain functions of the
// numbers they depend on, so that the form only applies their results.
#include "lib/jximports/controls/ControlTypes.h"
#include "plan/PlanAnzeige.h"

// The tab the screen opens on, by the parameter GZSStartseite.
TPlanSeite StartSeite(int GZSStartseite);

// The window placement of the first show: the stored one, or centred when
// none was stored (AppWidth 0). Small screens open maximised.
struct TPlatzierung {
    int AppLeft = 0, AppTop = 0, AppWidth = 0, AppHeight = 0;  // what is stored afterwards
    int AppWinState = 0;
    bool Maximiert = false;       // screens of 600 pixels or less
};
TPlatzierung ErstePlatzierung(const TPlatzierung& Gespeichert, int BildschirmBreite, int BildschirmHoehe,
                              int FormBreite, int FormHoehe);
// The form's own size, which a station without a stored placement opens at,
// or the screen's where that is smaller: the least at which the largest size
// class shows its chart beside the whole header and its buttons under it.
constexpr int FormEntwurfBreite = 1400, FormEntwurfHoehe = 1000;


// Sizes of the photographic chart and the video panel by the form's size.
// Daneben is the width the form needs beside the chart (the bars, the
// header, the frames): a chart that would leave less takes the next smaller
// class's size, so it never lies over the header; the video panel and the
// controls under the chart keep the form's class.
struct TGroessenKlasse {
    int SchemaBreite, SchemaHoehe;
    bool ControlsUnterSchema;   // btnUndo, btnBearbeiten, btnHKPParam, chbRendered, chbKPREF
    int VideoBreite, VideoHoehe;
};
TGroessenKlasse GroessenKlasse(int FormBreite, int FormHoehe, int Daneben = 0);

// Rows a look-up list drops down for a table of that many rows.
int DropDownZeilen(int Zeilen);

