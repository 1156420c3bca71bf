"""Decisions of the server's bot seats: plain functions of the seat's
tiles, so the same wall gives the same moves."""

from . import tiles as T


def discard_choice(hand, tan_keys=()):
    """The tile a bot discards: the least useful by a small score (copies of
    the face, neighbours within the suit); ties go to the highest face and
    then the highest id.  Never a flower."""
    counts = T.keys_of(hand)
    best = None
    for t in sorted(hand):
        if T.is_flower(t):
            continue
        k = T.key(t)
        score = 3 * (counts[k] - 1)
        if T.is_suit_key(k):
            for d, w in ((-2, 1), (-1, 2), (1, 2), (2, 1)):
                if T.is_suit_key(k + d) and (k + d) // 10 == k // 10 and counts.get(k + d):
                    score += w
        elif k in tan_keys:
            score += 5            # kept for a single 摊
        rank = (score, -k, -t)
        if best is None or rank < best[0]:
            best = (rank, t)
    return best[1] if best else None


def claim_choice(options, can_hu, peng, kong):
    """'hu', 'kong', 'peng' or 'pass' for a claim window (a bot never 吃s)."""
    if options & 0x8 and can_hu:
        return "hu"
    if options & 0x2 and kong:
        return "kong"
    if options & 0x1 and peng:
        return "peng"
    return "pass"
