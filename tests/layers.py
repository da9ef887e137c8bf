#!/usr/bin/env python3
"""The layers of the game's code and what each may include.

A unit is a header and its source of one name (a private header such as
alfont_internal.h belongs to its unit).  Each layer includes only its own
units and those of the layers beneath it: text, then files, then platform,
then game; the program's main, the top of everything, includes the game.
No unit includes one that includes it back, however long the way round.
Prints every breach and exits 1 if there is one.
"""
import os
import re
import sys

LAYERS = ['text', 'files', 'platform', 'game']
root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def unit_of(name):
    return re.sub(r'_internal$', '', name.rsplit('.', 1)[0])


layer_of, includes = {}, {}
for layer in LAYERS:
    for f in sorted(os.listdir(os.path.join(root, layer))):
        if not f.endswith(('.cpp', '.h')):
            continue
        u = unit_of(f)
        layer_of[u] = layer
        text = open(os.path.join(root, layer, f)).read()
        for m in re.finditer(r'^#include "([^"]+)"', text, re.M):
            if unit_of(m.group(1)) != u:
                includes.setdefault(u, set()).add(unit_of(m.group(1)))

breaches = []
for u, used in sorted(includes.items()):
    for v in sorted(used):
        if v not in layer_of:
            breaches.append(f'{u} includes {v}, which is no unit of the game')
        elif u != 'main' and LAYERS.index(layer_of[v]) > LAYERS.index(layer_of[u]):
            breaches.append(f'{layer_of[u]}/{u} includes {layer_of[v]}/{v}, of a layer above it')


def path_back(start):
    """A chain of includes from start back to start, or None."""
    todo, came = [start], {}
    while todo:
        a = todo.pop()
        for b in includes.get(a, ()):
            if b == start:
                chain = [a]
                while chain[-1] != start:
                    chain.append(came[chain[-1]])
                return [start] + chain[::-1][1:] + [start] if a != start else [start, start]
            if b not in came:
                came[b] = a
                todo.append(b)
    return None


for u in sorted(includes):
    chain = path_back(u)
    if chain:
        breaches.append('include circle: ' + ' -> '.join(chain))

for b in breaches:
    print(b)
sys.exit(1 if breaches else 0)
