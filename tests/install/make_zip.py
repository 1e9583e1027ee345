#!/usr/bin/python3
# Writes a ZIP archive from a JSON description:
# {"out": PATH, "entries": [{"name", "comment", "data", "size", "stored",
#  "symlink", "folder", "dos"}], "badcrc": INDEX}
# "size" fills the entry with that many pseudo-random bytes.
import json, random, sys, zipfile

plan = json.load(open(sys.argv[1], encoding="utf-8"))
rng = random.Random(7)
with zipfile.ZipFile(plan["out"], "w") as z:
    for e in plan["entries"]:
        info = zipfile.ZipInfo(e["name"], date_time=(2020, 1, 1, 0, 0, 0))
        # A kit made on DOS or Windows: no Unix modes, the archive bit only.
        info.create_system = 0 if e.get("dos") else 3
        info.compress_type = zipfile.ZIP_STORED if e.get("stored") else zipfile.ZIP_DEFLATED
        info.comment = e.get("comment", "").encode("latin-1")
        if e.get("dos"):
            info.external_attr = 0x10 if e.get("folder") else 0x20
        elif e.get("symlink"):
            info.external_attr = 0o120777 << 16
        elif e.get("folder"):
            info.external_attr = (0o40755 << 16) | 0x10
        else:
            info.external_attr = 0o100644 << 16
        if "size" in e:
            data = bytes(rng.getrandbits(8) for _ in range(e["size"]))
        else:
            data = e.get("data", "").encode("latin-1")
        z.writestr(info, data)
bad = plan.get("badcrc", -1)
if bad >= 0:
    # Flip one byte of the entry's stored data: its CRC no longer matches.
    with zipfile.ZipFile(plan["out"]) as z:
        info = z.infolist()[bad]
    with open(plan["out"], "r+b") as f:
        f.seek(info.header_offset + 26)
        n, m = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
        pos = info.header_offset + 30 + n + m + info.compress_size // 2
        f.seek(pos)
        b = f.read(1)
        f.seek(pos)
        f.write(bytes([b[0] ^ 0xFF]))
