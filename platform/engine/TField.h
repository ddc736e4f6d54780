#pragma once
// A field of an open data set: typed access to the current record's value.
// Values live in the data set's record buffers; a field only converts.
#include "platform/os/TAlignment.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/os/TDateTime.h"

#include <QIODevice>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup };

class TField {
public:
    TField(TDataSet& DataSet, const TFieldDef& Def, int FieldNo);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return *Owner; }
    const QString& FieldName() const { return FieldNameText; }
    TFieldType DataType() const { return Type; }
    int Size() const { return FieldSize; }
    int FieldNo() const { return No; }  // 0-based column of the table; the calc slot otherwise
    TFieldKind FieldKind() const { return Kind; }
    bool Calculated() const { return Kind != fkData; }
    // The component name ("tblJumboCounter"): the data set's name and the field name.
    QString Name() const;
    void SetName(const QString& Value) { ComponentName = Value; }
    int Index() const { return Position; }
    void SetIndex(int Value) { Position = Value; }
    bool ReadOnly() const { return IsReadOnly; }
    void SetReadOnly(bool Value) { IsReadOnly = Value; }

    // Null stays null; dates come as QDateTime, blobs as QByteArray.
    QVariant Value() const;
    void SetValue(const QVariant& Value);
    bool IsNull() const;
    void Clear();

    // Null reads as "", 0 and false.
    QString AsString() const;
    void SetAsString(const QString& Value);
    int AsInteger() const;
    void SetAsInteger(int Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double Value) { SetAsFloat(Value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value);

    // The value in the record buffer's form: QString, qint64, double, bool,
    // double for dates, QByteArray; null as an invalid QVariant.
    QVariant Data() const;
    void SetData(const QVariant& Value);
    // A variant of any kind converted to this field's buffer form; raises on
    // text that is no value of the type and on integers out of range.
    QVariant Convert(const QVariant& Value, bool CutText = true) const;
    // A buffer-form value as Value() gives it.
    static QVariant ValueOf(TFieldType Type, const QVariant& Data);

    // Display attributes for controls and grids.
    QString DisplayLabel() const { return Label.isEmpty() ? FieldNameText : Label; }
    void SetDisplayLabel(const QString& Value) { Label = Value; }
    int DisplayWidth() const;
    void SetDisplayWidth(int Value) { Width = Value; }
    bool Visible = true;
    TAlignment Alignment = taLeftJustify;
    QString DisplayFormat;  // FormatFloat or FormatDateTime form: "0,.00", "DD.MM.YYYY HH:NN"
    QString EditFormat;
    QString EditMask;
    QString DisplayValues;  // Booleans: "Wahr;Falsch"
    // The text a control shows, and the text it edits and hands back.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& Value);

    std::function<void(TField& Sender, QString& Text, bool DisplayText)> OnGetText;
    std::function<void(TField& Sender, const QString& Text)> OnSetText;
    std::function<void(TField& Sender)> OnValidate, OnChange;

    // Lookup fields: the result field of the lookup row whose key fields equal
    // this row's key fields.
    TDataSet* LookupDataSet = nullptr;
    QString KeyFields, LookupKeyFields, LookupResultField;

    // Engine-internal: binds a declared field to the open table.
    void Bind(TFieldType DataType, int Size, int FieldNo);
    void SetFieldKind(TFieldKind Value) { Kind = Value; }

private:
    QString FormattedText(bool Display) const;
    static TAlignment DefaultAlignment(TFieldType Type);

    TDataSet* Owner;
    QString FieldNameText;
    QString ComponentName;
    QString Label;
    TFieldType Type;
    int FieldSize;
    int No;
    int Position;
    int Width = 0;
    bool IsReadOnly = false;
    TFieldKind Kind = fkData;
};

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TBlobField : public TField {
public:
    using TField::TField;
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream) const;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;
    // A stream over the field's bytes; in write modes the field takes the
    // stream's bytes when the stream is closed or destroyed.
    std::unique_ptr<QIODevice> CreateBlobStream(TBlobStreamMode Mode);
    qint64 BlobSize() const;
    QByteArray Bytes() const;
    void SetBytes(const QByteArray& Bytes);
};

class TMemoField : public TBlobField {
public:
    using TBlobField::TBlobField;
};
