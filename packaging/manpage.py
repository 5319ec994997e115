#!/usr/bin/env python3
"""Writes a manual page from a program's own --help.

    manpage.py --program PATH --name NAME --version V --date YYYY-MM-DD
               --extra FILE --output FILE [--commands]

The synopsis, the description, the options and (with --commands) one part per
command, read from "PROGRAM COMMAND --help" for every command that
"PROGRAM --help" lists, come from the program, so the page says what the
program does. The extra file adds what no --help holds, in sections opened by
a line "[SECTION]" and written in man(7) markup: [NAME] (the one-line
summary), [DESCRIPTION] (added after the program's own), [EXIT STATUS],
[ENVIRONMENT], [FILES], [EXAMPLES], [SEE ALSO].

A --help text this script does not understand (a block that is neither a
paragraph, a "Section:" with rows, nor the exit status) fails the build, so a
change of the help's form is noticed and not silently dropped.
"""

import argparse
import os
import re
import subprocess
import sys

SECTION_ORDER = ["EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"]


class HelpError(Exception):
    pass


def run_help(program, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", LANG="C.UTF-8")
    result = subprocess.run([program, *args, "--help"], capture_output=True, text=True, env=env,
                            timeout=60, check=False)
    if result.returncode != 0:
        raise HelpError(f"{program} {' '.join(args)} --help exited with {result.returncode}: "
                        f"{result.stderr.strip()}")
    return result.stdout


class Help:
    """The parts of one --help text."""

    def __init__(self, text, program_path, name):
        self.synopses = []  # each a list of words
        self.paragraphs = []  # each ("text", str) or ("example", [lines])
        self.sections = {}  # "Options" -> [(label, description)]
        self.exit_status = None
        lines = text.replace(program_path, name).splitlines()
        i = 0
        # Usage lines: "Usage: NAME ..." then lines that go on (indented) or
        # start another synopsis ("       NAME ...").
        while i < len(lines) and (lines[i].startswith("Usage: ") or
                                  (self.synopses and lines[i].startswith(" "))):
            line = lines[i]
            if line.startswith("Usage: ") or line.strip().startswith(name + " "):
                self.synopses.append(line.replace("Usage: ", "", 1).split())
            else:
                self.synopses[-1].extend(line.split())
            i += 1
        if not self.synopses:
            raise HelpError(f"{name}: the help starts with no \"Usage:\" line")
        blocks, block = [], []
        for line in lines[i:] + [""]:
            if line.strip():
                block.append(line)
            elif block:
                blocks.append(block)
                block = []
        for block in blocks:
            heading = re.fullmatch(r"([A-Z][A-Za-z ]*):", block[0])
            if heading:
                self.sections[heading.group(1)] = rows(block[1:], name)
            elif block[0].startswith("Exit status: "):
                self.exit_status = " ".join(line.strip() for line in block)[len("Exit status: "):]
            elif block[0].startswith(" "):
                self.paragraphs.append(("example", [line.strip() for line in block]))
            else:
                # A paragraph that ends in indented lines (an example).
                text = [line for line in block if not line.startswith("  ")]
                example = [line.strip() for line in block if line.startswith("  ")]
                self.paragraphs.append(("text", " ".join(text)))
                if example:
                    self.paragraphs.append(("example", example))


def rows(lines, name):
    """The rows of a "Section:" block: the label, two blanks or more, the
    description, which goes on in lines indented further."""
    result = []
    for line in lines:
        match = re.fullmatch(r"  (\S(?:\S| (?! ))*)(?: {2,}(.*))?", line)
        if match:
            result.append([match.group(1), match.group(2) or ""])
        elif line.startswith("   ") and result:
            result[-1][1] = (result[-1][1] + " " + line.strip()).strip()
        else:
            raise HelpError(f"{name}: cannot read the help line {line!r}")
    return [tuple(row) for row in result]


def escape(text):
    """Text for man(7): back slashes kept, a dash that starts a word (an
    option) a minus sign, quotes that start a line made harmless."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![\w])-", r"\\-", text)
    text = re.sub(r"(?<=\\-)-", r"\\-", text)
    return text


def line(text):
    text = escape(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def styled(word):
    """An option name bold, a value to fill in (NAME, DIR, <DIR>) italic."""
    match = re.fullmatch(r"([\[(|]*)(.*?)([\])|.,]*)", word)
    before, core, after = match.groups()
    if re.fullmatch(r"--?[A-Za-z0-9][\w-]*(\|--?[A-Za-z0-9][\w-]*)*", core):
        core = "|".join(f"\\fB{escape(part)}\\fR" for part in core.split("|"))
    elif re.fullmatch(r"<?[A-Z][A-Z0-9_]*(,\.\.\.)?>?", core):
        core = f"\\fI{escape(core)}\\fR"
    elif core:
        core = escape(core)
    return escape(before) + core + escape(after)


def synopsis(words, bold=()):
    return " ".join(f"\\fB{escape(w)}\\fR" if w in bold else styled(w) for w in words)


def option_rows(section, out):
    for label, description in section:
        out.append(".TP")
        out.append(", ".join(synopsis(part.split()) for part in label.split(", ")))
        out.append(line(description))


def paragraphs(help_, out):
    for kind, content in help_.paragraphs:
        if kind == "text":
            out += [".PP", line(content)]
        else:
            out += [".PP", ".RS 4", ".nf"] + [line(text) for text in content] + [".fi", ".RE"]


def read_extra(path):
    """The sections of the extra file; a line "@NAME@" stands for the file
    name.man beside it (parts that two pages share)."""
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for text in lines:
        shared = re.fullmatch(r"@([A-Z]+)@", text)
        if shared:
            with open(os.path.join(os.path.dirname(path), shared.group(1).lower() + ".man"),
                      encoding="utf-8") as f:
                text = f.read().rstrip("\n")
        heading = re.fullmatch(r"\[([A-Z ]+)\]", text)
        if heading:
            current = heading.group(1)
            sections[current] = []
        elif current is not None:
            sections[current].append(text)
        elif text.strip() and not text.startswith(".\\\""):
            raise HelpError(f"{path}: text before the first [SECTION]")
    return {key: "\n".join(value).strip("\n") for key, value in sections.items()}


def page(args):
    name = args.name
    main = Help(run_help(args.program), args.program, name)
    extra = read_extra(args.extra)
    if "NAME" not in extra:
        raise HelpError(f"{args.extra}: no [NAME] section")
    title = name.upper().replace("-", "\\-")
    out = [
        f'.\\" Made by manpage.py from "{name} --help"; do not edit.',
        f'.TH {title} 1 "{args.date}" "Sendora {args.version}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {extra['NAME']}",
        ".SH SYNOPSIS",
    ]
    for words in main.synopses:
        out += [".PP", synopsis(words, bold=(name,))]
    out.append(".SH DESCRIPTION")
    paragraphs(main, out)
    if "DESCRIPTION" in extra:
        out.append(extra["DESCRIPTION"])
    if "Options" in main.sections:
        out.append(".SH OPTIONS")
        option_rows(main.sections["Options"], out)
    unknown = set(main.sections) - {"Options", "Commands"}
    if unknown:
        raise HelpError(f"{name} --help: unknown sections {sorted(unknown)}")
    if args.commands:
        commands = main.sections.get("Commands")
        if not commands:
            raise HelpError(f"{name} --help lists no commands")
        out.append(".SH COMMANDS")
        for command, _summary in commands:
            sub = Help(run_help(args.program, command), args.program, name)
            out.append(f'.SS "{escape(command)}"')
            for words in sub.synopses:
                out += [".PP", synopsis(words, bold=(name, command))]
            paragraphs(sub, out)
            for title, section in sub.sections.items():
                if title != "Options":
                    raise HelpError(f"{name} {command} --help: unknown section {title}")
                option_rows(section, out)
    status = extra.get("EXIT STATUS")
    if main.exit_status or status:
        out.append('.SH "EXIT STATUS"')
        if main.exit_status:
            out += [".PP", line(main.exit_status)]
        if status:
            out.append(status)
    for title in SECTION_ORDER[1:]:
        if title in extra:
            out.append(f'.SH "{title}"' if " " in title else f".SH {title}")
            out.append(extra[title])
    unknown = set(extra) - {"NAME", "DESCRIPTION"} - set(SECTION_ORDER)
    if unknown:
        raise HelpError(f"{args.extra}: unknown sections {sorted(unknown)}")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--extra", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--commands", action="store_true")
    args = parser.parse_args()
    try:
        text = page(args)
    except (HelpError, OSError, subprocess.SubprocessError) as error:
        print(f"manpage.py: {error}", file=sys.stderr)
        return 1
    with open(args.output + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(args.output + ".new", args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
