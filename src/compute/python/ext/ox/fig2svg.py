"""Hands a Matplotlib figure back to the program: save(fig) prints the figure as an SVG document
encoded in Base64 on standard output, which the program reads as the shape's picture.

Importing this module makes pyplot's show() do nothing. The program reads only what a script
prints, and a show() either waits on a window (with a display) or warns on standard error
(without one): both would lose the figure.
"""

import base64
import io
import sys

import matplotlib.pyplot as _plt


def _no_show(*args, **kwargs):
    pass


_plt.show = _no_show


def save(fig=None):
    """Prints fig (the current figure when none is given) as Base64-encoded SVG."""
    if fig is None:
        fig = _plt.gcf()
    picture = io.BytesIO()
    fig.savefig(picture, format='svg')
    sys.stdout.write(base64.b64encode(picture.getvalue()).decode('ascii') + '\n')
    sys.stdout.flush()
