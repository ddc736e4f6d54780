# Independent reader and writer of billing-centre (VDDS-RZ) files for the
# tests: fixed columns counted from 1, records of 254 characters, CR LF, code
# page 1252. Nothing here shares code with the program.
#
#   write SPEC.json OUT   builds a file from a description (see build())
#   read FILE [brief]     prints the file as JSON: records with their fields
#                         decoded by record type, the trailer, and "problems"
#                         (anything that breaks the format)
import json
import sys

LEN = 254


def put(rec, col, text):
    """Places text at column col (1-based) of a list of characters."""
    for i, ch in enumerate(text):
        rec[col - 1 + i] = ch


def record(prefix, inv, art, typ, nr, fields):
    rec = [" "] * LEN
    put(rec, 1, prefix.ljust(10)[:10])
    put(rec, 11, inv.ljust(10)[:10])
    put(rec, 21, "%02d" % art)
    put(rec, 23, typ)
    put(rec, 27, "%04d" % nr)
    for col, text in fields.items():
        put(rec, int(col), text)
    return "".join(rec)


def build(spec):
    """spec: prefix (columns 1-10), invoices [{nr, art, records: [{type, nr?,
    fields: {column: text}}]}], kunde, version, name, total (cents), count
    (default: the number of data records), date "YYYYMMDD", time "HHMM",
    system, suffix, extra (columns 101-106)."""
    lines = []
    for inv in spec["invoices"]:
        for i, r in enumerate(inv["records"], start=1):
            lines.append(record(spec.get("prefix", "1234567890"), inv["nr"], r.get("art", inv["art"]),
                                r["type"], r.get("nr", i), r.get("fields", {})))
    tr = [" "] * LEN
    put(tr, 1, spec.get("kunde", "12345678").ljust(8)[:8])
    put(tr, 9, spec.get("version", "03"))
    put(tr, 35, "%011d" % spec.get("total", 0))
    put(tr, 46, str(spec.get("count", len(lines))).rjust(5, "0")[-5:]
        if isinstance(spec.get("count", len(lines)), int) else spec["count"])
    put(tr, 55, spec["name"].ljust(12)[:12])
    d = spec.get("date", "20261130")
    put(tr, 67, d[0:4])
    put(tr, 71, d[4:6])
    put(tr, 73, d[6:8])
    t = spec.get("time", "0930")
    put(tr, 75, t[0:2])
    put(tr, 77, t[2:4])
    put(tr, 79, spec.get("system", "PXS1"))
    put(tr, 87, spec.get("suffix", "a01"))
    put(tr, 101, spec.get("extra", "V2.1.0"))
    lines.append("".join(tr))
    return lines


def num(text):
    text = text.strip()
    return int(text) if text.isdigit() else None


def cols(rec, a, b):
    return rec[a - 1:b]


def decode(rec):
    d = {"raw": rec, "prefix": cols(rec, 1, 10), "inv": cols(rec, 11, 20).strip(), "art": cols(rec, 21, 22),
         "type": cols(rec, 23, 26), "nr": num(cols(rec, 27, 30))}
    t = d["type"]
    if t in ("0100", "0110"):
        d.update(surname=cols(rec, 31, 70).strip(), first=cols(rec, 71, 110).strip())
    elif t == "0130":
        d.update(labor1=cols(rec, 31, 70).strip(), gap1=cols(rec, 71, 110), factkdnr=cols(rec, 111, 118).strip(),
                 labor2=cols(rec, 119, 158).strip(), gap2=cols(rec, 159, 161), plz=cols(rec, 162, 166),
                 ort=cols(rec, 167, 206).strip(), zeros=cols(rec, 207, 215), rest=cols(rec, 216, 254))
    elif t == "0200":
        d.update(date=cols(rec, 31, 38), zeros1=cols(rec, 39, 46), factoring=cols(rec, 47, 47),
                 zeros2=cols(rec, 48, 88), total1=num(cols(rec, 89, 98)), zeros3=cols(rec, 99, 120),
                 r=cols(rec, 121, 121), zeros4=cols(rec, 122, 124), total2=num(cols(rec, 125, 134)),
                 gap=cols(rec, 135, 136), zeros5=cols(rec, 137, 144))
    elif t == "0300":
        d.update(date=cols(rec, 31, 38), anz=cols(rec, 69, 70), lnr=cols(rec, 71, 78).strip(),
                 eur=num(cols(rec, 85, 91)), et=cols(rec, 92, 93), bez=cols(rec, 94, 153).strip(),
                 letter=cols(rec, 154, 154), product=num(cols(rec, 171, 177)), zeros=cols(rec, 178, 209),
                 tail=cols(rec, 210, 211), mat=cols(rec, 212, 217), rest=cols(rec, 218, 254))
    elif t == "0500":
        d.update(text=cols(rec, 31, 59).strip(), kind=cols(rec, 60, 60), amount=num(cols(rec, 61, 67)),
                 sign=cols(rec, 68, 68), tail=cols(rec, 206, 254))
    elif t == "0850":
        d.update(page=num(cols(rec, 31, 35)), file=cols(rec, 36, 47).strip(), text=cols(rec, 48, 69).strip())
    return d


def read(path):
    problems = []
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        problems.append("last line without CR LF")
    body = data[:-2] if data.endswith(b"\r\n") else data
    raw_lines = body.split(b"\r\n")
    lines = []
    for i, raw in enumerate(raw_lines, start=1):
        if b"\r" in raw or b"\n" in raw:
            problems.append("line %d: stray line break" % i)
        text = raw.decode("cp1252", errors="replace")
        if len(raw) != LEN:
            problems.append("line %d: %d characters" % (i, len(raw)))
        lines.append(text)
    trailer = lines[-1]
    records = [decode(r) for r in lines[:-1]]
    count = num(cols(trailer, 46, 50))
    if count != len(records):
        problems.append("trailer count %r, records %d" % (count, len(records)))
    return {"problems": problems, "records": records,
            "trailer": {"kunde": cols(trailer, 1, 8).strip(), "version": cols(trailer, 9, 10),
                        "total": num(cols(trailer, 35, 45)), "count": count,
                        "name": cols(trailer, 55, 66).strip(), "raw": trailer}}


def main():
    if sys.argv[1] == "write":
        spec = json.load(open(sys.argv[2], encoding="utf-8"))
        lines = build(spec)
        data = b"".join(l.encode("cp1252") + b"\r\n" for l in lines)
        if spec.get("lf_only"):
            data = data.replace(b"\r\n", b"\n")
        if spec.get("short_trailer"):
            data = data[:-3] + b"\r\n"
        open(sys.argv[3], "wb").write(data)
    elif sys.argv[1] == "read":
        result = read(sys.argv[2])
        if sys.argv[3:] == ["brief"]:   # problems and trailer only, for large files
            result["records"] = len(result["records"])
        json.dump(result, sys.stdout, ensure_ascii=False)
    elif sys.argv[1] == "big":
        # A file of many small invoices: one 0200 and one 0500 record each.
        n, name, out = int(sys.argv[2]), sys.argv[3], sys.argv[4]
        with open(out, "wb") as f:
            for i in range(n):
                inv = "B%07d" % (i // 2)
                typ = "0200" if i % 2 == 0 else "0500"
                fields = {"89": "0000001000", "125": "0000001000"} if typ == "0200" else {}
                f.write(record("1234567890", inv, 3, typ, i % 2 + 1, fields).encode("cp1252") + b"\r\n")
            tr = [" "] * LEN
            put(tr, 1, "12345678")
            put(tr, 9, "03")
            put(tr, 35, "%011d" % 0)
            put(tr, 46, "%05d" % n)
            put(tr, 55, name)
            f.write("".join(tr).encode("cp1252") + b"\r\n")


if __name__ == "__main__":
    main()
