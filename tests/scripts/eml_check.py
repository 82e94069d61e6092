#!/usr/bin/env python3
# Reads the .eml that eml_sample (the argument) writes back with Python's email
# package, a reader of its own, and checks it against what the sample was given.
import binascii
import subprocess
import sys
import tempfile
from email import policy
from email.parser import BytesParser
from pathlib import Path

ORDER = b"%PDF-1.4\r\n\x00\xff" * 5000  # more than one piece of the writer's reads
OTHER = bytes(range(256))
with tempfile.TemporaryDirectory() as folder:
    eml, first, second = (Path(folder) / name for name in ("sample.eml", "order.pdf", "other.bin"))
    first.write_bytes(ORDER)
    second.write_bytes(OTHER)
    subprocess.run([sys.argv[1], eml, first, second], check=True)
    data = eml.read_bytes()

message = BytesParser(policy=policy.default).parsebytes(data)
text = message.get_body(("plain",))
# Python decodes every line end to LF: each line decoded on its own tells a
# line end from a lone LF in a line.
hard_lines = text.get_payload().replace("\r\n", "\n").replace("=\n", "").split("\n")
GOT_AND_WANTED = {
    "lines longer than 78, with CR or LF, or not ended by CR LF": (
        [line for line in data.split(b"\r\n") if len(line) > 78 or b"\r" in line or b"\n" in line] + [data[-2:]],
        [b"\r\n"]),
    "X-Unsent": (message["X-Unsent"], "1"),
    "To": ([(a.display_name, a.addr_spec) for a in message["To"].addresses],
           [("Jürgen Müller", "jm@example.com"), ("Smith; John", "js@example.com")]),
    "To, groups": ([g.display_name for g in message["To"].groups if g.display_name], ["Purchasing Team"]),
    "Cc": ([(a.display_name, a.addr_spec) for a in message["Cc"].addresses], [("Ann", "ann@example.com")]),
    "Bcc": ([(a.display_name, a.addr_spec) for a in message["Bcc"].addresses], [("", "audit@example.com")]),
    "Subject": (message["Subject"], "Ä" + "x" * 1997 + "€📎"),
    "body": (b"\r\n".join(binascii.a2b_qp(line) for line in hard_lines),
             "Grüße € 📎\r\nlone\nLF\r\n".encode() + b"y" * 2000 + b"\r\n"),
    "attachments": ([(a.get_filename(), a.get_content()) for a in message.iter_attachments()],
                    [("order.pdf", ORDER), ("Auftragsbestätigung für Müller & Söhne € 1.234,56 🚚.pdf", OTHER)]),
    "defects": ([part.defects for part in message.walk() if part.defects], []),
}
failures = [f"{what}: got {got!r:.300}, wanted {wanted!r:.300}"
            for what, (got, wanted) in GOT_AND_WANTED.items() if got != wanted]
print("\n".join(failures) or "ok: Python's email package reads the .eml as written")
sys.exit(1 if failures else 0)
