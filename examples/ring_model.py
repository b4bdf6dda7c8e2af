"""The model every example studies: the periodic spin-1/2 Heisenberg ring, H = sum of S_i . S_{i+1}."""
import _tarnvex_cpp as tv


def sz_sector(sz2):
    """The states whose total S^z is sz2 / 2."""
    sector = tv.Sector()
    sector.use_sz = True
    sector.sz2 = sz2
    return sector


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


def length_argument(argv, default):
    """The ring length from the command line: its first argument, else `default`."""
    return int(argv[1]) if len(argv) > 1 else default
