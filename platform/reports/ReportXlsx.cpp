/*
 * Writes a report's cells into an xlsx workbook through libxlsxwriter. The writer first derives
 * the columns from the horizontal starts of all cells, then creates the workbook, sets column
 * widths, writes the cells row by row and closes the book. All this goes into a temporary file,
 * which replaces the target only after closing succeeded. Failures to write leave as an
 * EReportError that names the target, not the temporary file.
 */
#include "platform/reports/ReportXlsx.h"

#include "platform/os/FileError.h"
#include "platform/reports/EReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace {

// Objects of different sections count as one column when they start this
// close to each other.
constexpr double SameColumn = 1.0;

[[noreturn]] void CannotWrite(const QString& FileName, const QString& Why)
{
    throw EReportError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                           .arg(QDir::toNativeSeparators(FileName), Why));
}

// The report's formats are the spreadsheet's, except that minutes are "nn".
QByteArray SheetFormat(const QString& Format)
{
    return QString(Format).replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive).toUtf8();
}

// Serves one Write: the entries of Formats belong to Book and are freed with it. Sheet is held by
// reference and must outlive the writer.
class TXlsxWriter {
public:
    TXlsxWriter(const TReportSheet& Sheet, const QString& FileName) : Sheet(Sheet), FileName(FileName) { FindColumns(); }

    // Into Path; the workbook is complete only when this returns.
    void Write(const QString& Path)
    {
        Book = workbook_new(QFile::encodeName(Path).constData());
        if (!Book)
            CannotWrite(FileName, QStringLiteral("kein Speicher"));
        Page = workbook_add_worksheet(Book, "Bericht");
        // After an error the loops stop, but control still reaches workbook_close; throwing
        // earlier would leak the workbook.
        lxw_error Error = Page ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
        // Half the object's width, in the sheet's character units, but at least 8: 40 gives 20, 10
        // gives 8.
        for (size_t C = 0; C < Columns.size() && Error == LXW_NO_ERROR; ++C)
            Error = worksheet_set_column(Page, static_cast<lxw_col_t>(C), static_cast<lxw_col_t>(C),
                                         std::max(8.0, Widths[C] / 2.0), nullptr);
        for (size_t R = 0; R < Sheet.Rows.size() && Error == LXW_NO_ERROR; ++R)
            for (const TSheetCell& Cell : Sheet.Rows[R].Cells)
                if ((Error = WriteCell(static_cast<lxw_row_t>(R), Cell)) != LXW_NO_ERROR)
                    break;
        const lxw_error Closed = workbook_close(Book);  // writes the file, and frees the workbook in any case
        if (Error == LXW_NO_ERROR)
            Error = Closed;
        if (Error != LXW_NO_ERROR)
            CannotWrite(FileName, QString::fromUtf8(lxw_strerror(Error)));
    }

private:
    const TReportSheet& Sheet;
    QString FileName;
    std::vector<double> Columns, Widths;
    lxw_workbook* Book = nullptr;
    lxw_worksheet* Page = nullptr;
    std::map<std::tuple<QByteArray, bool, bool, bool>, lxw_format*> Formats;

    void FindColumns()
    {
        std::set<double> Starts;
        for (const TSheetRow& Row : Sheet.Rows)
            for (const TSheetCell& Cell : Row.Cells)
                Starts.insert(Cell.X);
        // Starts come in ascending order and are compared with the column's first start, not with
        // the previous one, so close starts cannot chain into one wide column: 10, 10.6 and 11.2
        // give columns at 10 and 11.2.
        for (double X : Starts)
            if (Columns.empty() || X - Columns.back() >= SameColumn)
                Columns.push_back(X);
        Widths.assign(Columns.size(), 0);
        for (const TSheetRow& Row : Sheet.Rows)
            for (const TSheetCell& Cell : Row.Cells) {
                const size_t C = Column(Cell.X);
                Widths[C] = std::max(Widths[C], Cell.Width);
            }
    }
    // Finds the last column starting at or before X, so 10.6 falls into the column at 10 even when
    // the next begins at 11.2.
    size_t Column(double X) const
    {
        size_t C = 0;
        while (C + 1 < Columns.size() && Columns[C + 1] <= X + 1e-9)
            ++C;
        return C;
    }

    // Cells with equal number format and style share one workbook format; a plain cell gets
    // nullptr, the library's default.
    lxw_format* Format(const TSheetCell& Cell)
    {
        const auto Key = std::make_tuple(SheetFormat(Cell.Format), Cell.Font.Bold, Cell.Font.Italic, Cell.Font.Underline);
        if (std::get<0>(Key).isEmpty() && !Cell.Font.Bold && !Cell.Font.Italic && !Cell.Font.Underline)
            return nullptr;
        auto It = Formats.find(Key);
        if (It != Formats.end())
            return It->second;
        lxw_format* F = workbook_add_format(Book);
        if (F) {
            if (!std::get<0>(Key).isEmpty())
                format_set_num_format(F, std::get<0>(Key).constData());
            if (Cell.Font.Bold)
                format_set_bold(F);
            if (Cell.Font.Italic)
                format_set_italic(F);
            if (Cell.Font.Underline)
                format_set_underline(F, LXW_UNDERLINE_SINGLE);
        }
        return Formats[Key] = F;
    }

    lxw_error WriteCell(lxw_row_t Row, const TSheetCell& Cell)
    {
        const auto Col = static_cast<lxw_col_t>(Column(Cell.X));
        lxw_format* F = Format(Cell);
        // Doubles and booleans keep their type; any other value goes out as its text.
        switch (Cell.Value.typeId()) {
        case QMetaType::Double: return worksheet_write_number(Page, Row, Col, Cell.Value.toDouble(), F);
        case QMetaType::Bool: return worksheet_write_boolean(Page, Row, Col, Cell.Value.toBool(), F);
        default: return worksheet_write_string(Page, Row, Col, Cell.Value.toString().toUtf8().constData(), F);
        }
    }
};

} // namespace

void WriteReportXlsx(const TReportSheet& Sheet, const QString& FileName)
{
    // Written beside the target and renamed over it once complete, so a failed
    // write leaves an older file of that name whole.
    const QFileInfo Target(FileName);
    // The result is not checked here: a folder that could not be made shows when the temporary
    // file fails to open.
    QDir().mkpath(Target.absolutePath());
    // In the target's own folder, because a rename cannot cross file systems.
    QTemporaryFile Temporary(Target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(Target.fileName())));
    if (!Temporary.open())
        CannotWrite(FileName, FileErrorReason(Temporary));
    // Only the name is needed from here on, as the library opens the file itself. Until
    // auto-removal is switched off at the end, an exception on the way deletes the temporary file.
    Temporary.close();
    TXlsxWriter(Sheet, FileName).Write(Temporary.fileName());
    if (std::rename(QFile::encodeName(Temporary.fileName()).constData(), QFile::encodeName(Target.absoluteFilePath()).constData()) != 0)
        CannotWrite(FileName, QString::fromLocal8Bit(std::strerror(errno)));
    Temporary.setAutoRemove(false);
}
