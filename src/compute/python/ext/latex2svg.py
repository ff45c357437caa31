"""Renders one line of LaTeX, read from standard input, as an SVG document on standard output.

The picture is made for the program's own SVG painter as much as for any other: its size is in
"ex", its coordinates are thousandths of an em, glyph outlines sit in <defs> as paths drawn with
M, L, Q and Z only (cubic curves are approximated by quadratic ones), each glyph is placed by a
<use> moved with "translate", and rules (fraction bars, roots) are <rect> elements.

Needs "latex" (with amsmath and amssymb) and "dvisvgm" on the PATH. Any failure prints one line
naming it on standard error and nothing on standard output, so the caller keeps what it had.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

EM_PT = 10.0          # the article class's body size
EX_PT = 4.30554       # the x-height of that font
SCALE = 1000.0 / EM_PT
STEP_SECONDS = 12     # for each of latex and dvisvgm; the caller waits 30 s in all

SVG = '{http://www.w3.org/2000/svg}'
XLINK_HREF = '{http://www.w3.org/1999/xlink}href'

# The formula comes from a document: no file access, no shell, no hidden control sequences.
# (latex also runs with paranoid file settings and without shell escape.)
REFUSED = re.compile(r'\\(input|include|includeonly|openin|openout|read|readline|write|message'
                     r'|immediate|special|catcode|csname|endinput|jobname|pdfprimitive'
                     r'|directlua|documentclass|usepackage|RequirePackage)(?![A-Za-z])|\^\^')

# The formula notation's LaTeX also uses \lt, \gt and \arccot, which plain LaTeX lacks.
DOCUMENT = r"""\documentclass{article}
\usepackage{amsmath}
\usepackage{amssymb}
\providecommand{\lt}{<}
\providecommand{\gt}{>}
\providecommand{\arccot}{\operatorname{arccot}}
\pagestyle{empty}
\begin{document}
$\displaystyle %s$
\end{document}
"""


class Failure(Exception):
    pass


def number(v):
    text = '%.1f' % v
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def size(v):
    text = ('%.3f' % v).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


TOKEN = re.compile(r'[A-Za-z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?')
ARGUMENTS = {'M': 2, 'L': 2, 'H': 1, 'V': 1, 'C': 6, 'S': 4, 'Q': 4, 'T': 2, 'A': 7, 'Z': 0}


def quadratics(p0, p1, p2, p3, depth=0):
    """Quadratic pieces (control, end) that follow the cubic p0 p1 p2 p3 within a quarter unit."""
    # The distance between the cubic and its single quadratic approximation is at most
    # sqrt(3)/36 times |p3 - 3 p2 + 3 p1 - p0|.
    dx = p3[0] - 3 * p2[0] + 3 * p1[0] - p0[0]
    dy = p3[1] - 3 * p2[1] + 3 * p1[1] - p0[1]
    if depth >= 5 or (dx * dx + dy * dy) ** 0.5 * 0.0481125 <= 0.25 / SCALE:
        control = ((3 * (p1[0] + p2[0]) - p0[0] - p3[0]) / 4, (3 * (p1[1] + p2[1]) - p0[1] - p3[1]) / 4)
        return [(control, p3)]

    def mid(a, b):
        return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    a, b, c = mid(p0, p1), mid(p1, p2), mid(p2, p3)
    d, e = mid(a, b), mid(b, c)
    m = mid(d, e)
    return quadratics(p0, a, d, m, depth + 1) + quadratics(m, e, c, p3, depth + 1)


def outline(d):
    """The path data d, scaled, written with absolute M, L, Q and Z."""
    tokens = TOKEN.findall(d)
    out = []
    i = 0
    command = None
    cur = start = (0.0, 0.0)
    last_cubic = last_quad = None

    def point(p):
        return number(p[0] * SCALE) + ' ' + number(p[1] * SCALE)

    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            if command.upper() not in ARGUMENTS:
                raise Failure('路径命令 %s 无法转换' % command)
            if command in 'Zz':
                out.append('Z')
                cur = start
                last_cubic = last_quad = None
                continue
        elif command is None or command in 'Zz':
            raise Failure('路径数据无法读取')
        n = ARGUMENTS[command.upper()]
        if i + n > len(tokens) or any(t.isalpha() for t in tokens[i:i + n]):
            raise Failure('路径数据无法读取')
        v = [float(t) for t in tokens[i:i + n]]
        i += n
        rel = command.islower()
        ox, oy = cur if rel else (0.0, 0.0)
        kind = command.upper()
        cubic = quad = None
        if kind == 'M':
            cur = start = (v[0] + ox, v[1] + oy)
            out.append('M' + point(cur))
            command = 'l' if rel else 'L'   # further pairs are lines
        elif kind in 'LHVA':
            if kind == 'L':
                cur = (v[0] + ox, v[1] + oy)
            elif kind == 'H':
                cur = (v[0] + ox, cur[1])
            elif kind == 'V':
                cur = (cur[0], v[0] + oy)
            else:                            # arcs do not occur in glyphs: their chord
                cur = (v[5] + ox, v[6] + oy)
            out.append('L' + point(cur))
        elif kind in 'CS':
            if kind == 'C':
                c1 = (v[0] + ox, v[1] + oy)
                v = v[2:]
            else:
                c1 = (2 * cur[0] - last_cubic[0], 2 * cur[1] - last_cubic[1]) if last_cubic else cur
            c2 = (v[0] + ox, v[1] + oy)
            end = (v[2] + ox, v[3] + oy)
            for control, to in quadratics(cur, c1, c2, end):
                out.append('Q' + point(control) + ' ' + point(to))
            cur, cubic = end, c2
        else:                                # Q, T
            if kind == 'Q':
                control = (v[0] + ox, v[1] + oy)
                v = v[2:]
            else:
                control = (2 * cur[0] - last_quad[0], 2 * cur[1] - last_quad[1]) if last_quad else cur
            cur = (v[0] + ox, v[1] + oy)
            out.append('Q' + point(control) + ' ' + point(cur))
            quad = control
        last_cubic, last_quad = cubic, quad
    return ''.join(out)


def rewrite(text):
    """dvisvgm's picture in the form described above."""
    try:
        root = ET.fromstring(text)
        vx, vy, vw, vh = (float(t) for t in root.get('viewBox', '').replace(',', ' ').split())
    except (ET.ParseError, ValueError) as e:
        raise Failure('dvisvgm 的输出无法读取 (%s)' % e)
    defs = []
    body = []

    def walk(element):
        tag = element.tag
        if tag == SVG + 'path' and element.get('id'):
            defs.append('<path id="%s" d="%s"/>' % (element.get('id'), outline(element.get('d', ''))))
        elif tag == SVG + 'use':
            ref = element.get(XLINK_HREF) or element.get('href') or ''
            x = float(element.get('x', 0)) - vx
            y = float(element.get('y', 0)) - vy
            body.append('<use xlink:href="%s" transform="translate(%s,%s)"/>'
                        % (ref, number(x * SCALE), number(y * SCALE)))
        elif tag == SVG + 'rect':
            body.append('<rect x="%s" y="%s" width="%s" height="%s"/>' % (
                number((float(element.get('x', 0)) - vx) * SCALE),
                number((float(element.get('y', 0)) - vy) * SCALE),
                number(float(element.get('width', 0)) * SCALE),
                number(float(element.get('height', 0)) * SCALE)))
        for child in element:
            walk(child)

    try:
        walk(root)
    except ValueError as e:
        raise Failure('dvisvgm 的输出无法读取 (%s)' % e)
    width, height = vw * SCALE, vh * SCALE
    return ('<?xml version="1.0" encoding="utf-8" standalone="no"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%sex" height="%sex" viewBox="0 0 %s %s">\n<defs>\n%s</defs>\n%s</svg>\n' % (
                size(vw / EX_PT), size(vh / EX_PT), number(width), number(height),
                ''.join(p + '\n' for p in defs), ''.join(b + '\n' for b in body)))


def first_error(log):
    for line in log.splitlines():
        if line.startswith('! '):
            return line[2:].strip()
    return ''


def render(formula):
    if REFUSED.search(formula):
        raise Failure('公式中含有不允许的命令 (文件读写或字符码)')
    for program in ('latex', 'dvisvgm'):
        if not shutil.which(program):
            raise Failure('找不到程序 %s' % program)
    env = dict(os.environ)
    env.update(openin_any='p', openout_any='p', shell_escape='f')
    env.pop('TEXMFOUTPUT', None)
    with tempfile.TemporaryDirectory(prefix='latex2svg-') as work:
        with open(os.path.join(work, 'f.tex'), 'w', encoding='utf-8') as f:
            f.write(DOCUMENT % formula)
        try:
            subprocess.run(['latex', '-interaction=nonstopmode', '-halt-on-error', '-no-shell-escape', 'f.tex'],
                           cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=STEP_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure('latex 超时')
        if not os.path.exists(os.path.join(work, 'f.dvi')):
            log = ''
            try:
                with open(os.path.join(work, 'f.log'), encoding='utf-8', errors='replace') as f:
                    log = f.read()
            except OSError:
                pass
            raise Failure('LaTeX 错误: ' + (first_error(log) or '没有生成结果'))
        try:
            done = subprocess.run(['dvisvgm', '--no-fonts', '--no-specials', '--stdout', 'f.dvi'],
                                  cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=STEP_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure('dvisvgm 超时')
        if done.returncode != 0 or not done.stdout.strip():
            lines = done.stderr.decode('utf-8', 'replace').strip().splitlines()
            raise Failure('dvisvgm 错误: ' + (lines[-1] if lines else '没有生成结果'))
        return rewrite(done.stdout.decode('utf-8', 'replace'))


def main():
    line = sys.stdin.buffer.readline().decode('utf-8', 'replace').strip()
    try:
        svg = render(line)
    except Failure as e:
        sys.stderr.write('latex2svg.py: %s\n' % e)
        sys.stderr.flush()
        return 1
    sys.stdout.buffer.write(svg.encode('utf-8'))
    sys.stdout.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main())
