"""The model every example studies: the periodic spin-1/2 Heisenberg ring, H = sum of S_i . S_{i+1}."""
import pathlib
import sys

import _tarnvex_cpp as tv

# Two sites would carry their one bond twice, and one site a bond to itself.
SMALLEST_RING = 3


def sz_sector(sz2):
    """The states whose total S^z is sz2 / 2."""
    sector = tv.Sector()
    sector.use_sz = True
    sector.sz2 = sz2
    return sector


def lowest_sz_sector(length):
    """The sector of the smallest non-negative total S^z, which holds the ground state, with that S^z
    as text: 0 on an even ring; 1/2 on an odd one, whose every state has half-integer S^z."""
    sz2 = length % 2
    return sz_sector(sz2), ("0", "1/2")[sz2]


def ring_terms(length):
    """S_i . S_{i+1} = Sz Sz + (Sp Sm + Sm Sp) / 2 on every bond, site L - 1 bonded to site 0."""
    terms = []
    for i in range(length):
        j = (i + 1) % length
        terms += [(1.0, "Sz", i, "Sz", j), (0.5, "Sp", i, "Sm", j), (0.5, "Sm", i, "Sp", j)]
    return terms


def spin_half_operator(basis, terms):
    """The library's operator for terms (coeff, op1, site1, op2, site2, ...) on spin-1/2 sites."""
    ops = tv.OpSum_FP64()
    for term in terms:
        ops += term
    return tv.MatrixFreeHamiltonianSerial_FP64(basis, tv.SpinHalfSite_FP64(), ops)


def script_name(argv):
    return pathlib.Path(argv[0]).name


def refuse(argv, reason):
    """Ends the program with one line on stderr, naming the script, and exit status 1."""
    sys.exit(f"{script_name(argv)}: {reason}")


# What the library raises when it refuses an input: a ring too large for the memory or for the
# indexing of its arrays, or too long for its basis.
LIBRARY_REFUSALS = (MemoryError, ValueError, OverflowError, RuntimeError)


def run_reporting_refusals(main):
    """Runs an example's main; an input the library refuses ends it with the first line of the
    library's message, which says what could not be done (what did not fit, and its size), instead of
    a traceback."""
    try:
        main()
    except LIBRARY_REFUSALS as error:
        refuse(sys.argv, str(error).splitlines()[0])


def length_argument(argv, default):
    """The ring length from the command line: its one argument, else `default`. More arguments, a
    length that is not an integer, or one too short for a ring, are refused."""
    if len(argv) > 2:
        refuse(argv, f"usage: {script_name(argv)} [L] (one argument at most, got {len(argv) - 1})")
    if len(argv) < 2:
        return default
    try:
        length = int(argv[1])
    except ValueError:
        refuse(argv, f"the ring length must be an integer, got {argv[1]!r}")
    if length < SMALLEST_RING:
        refuse(argv, f"a ring needs at least {SMALLEST_RING} sites, got {length}")
    return length
