# Every one of the 16x16 PC colour pairs as terminals of 256, 8 and no colours show it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

# check_chart KIND: reads the styled rows of the chart and prints each cell that is not
# shown as KIND (16: the sixteen colours; 8: dark half, bright foreground as bold; 0: bold
# and reverse video only). A letter in the colour of its background is a blank, whose
# foreground does not matter.
check_chart() {
  perl -CSD -e '
    my $kind = shift;
    my @ansi = (0, 4, 2, 6, 1, 5, 3, 7);
    my ($fg, $bg, $bold, $rev) = (-1, -1, 0, 0);
    for my $row (0 .. 15) {
      my $line = <STDIN> // "";
      chomp $line;
      my @cells;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @p = length $1 ? split(/;/, $1) : (0);
          while (@p) {
            my $p = shift @p;
            if ($p == 0) { ($fg, $bg, $bold, $rev) = (-1, -1, 0, 0) }
            elsif ($p == 1) { $bold = 1 } elsif ($p == 22) { $bold = 0 }
            elsif ($p == 7) { $rev = 1 } elsif ($p == 27) { $rev = 0 }
            elsif ($p >= 30 && $p <= 37) { $fg = $p - 30 } elsif ($p == 39) { $fg = -1 }
            elsif ($p >= 40 && $p <= 47) { $bg = $p - 40 } elsif ($p == 49) { $bg = -1 }
            elsif ($p >= 90 && $p <= 97) { $fg = $p - 82 }
            elsif ($p >= 100 && $p <= 107) { $bg = $p - 92 }
            elsif ($p == 38 || $p == 48) { shift @p; my $n = shift @p; if ($p == 38) { $fg = $n } else { $bg = $n } }
          }
          next;
        }
        $line =~ s/^(.)//s;
        push @cells, [$1, $fg, $bg, $bold, $rev];
      }
      for my $f (0 .. 15) {
        my $b = $row;
        my ($ch, $gf, $gb, $gbold, $grev) = @{$cells[$f] // ["?", -2, -2, 0, 0]};
        my @want;
        if ($kind == 16) { @want = ($ansi[$f & 7] + ($f & 8), $ansi[$b & 7] + ($b & 8), 0, 0) }
        elsif ($kind == 8) { @want = ($ansi[$f & 7], $ansi[$b & 7], $f >= 8 ? 1 : 0, 0) }
        else { @want = (-1, -1, $f >= 8 ? 1 : 0, ($b == 7 || $b >= 8) ? 1 : 0) }
        my @got = ($gf, $gb, $gbold, $grev);
        my $letter = chr(65 + $f);
        if ($f == $b) { $letter = " "; $got[0] = $want[0]; $got[2] = $want[2] }
        print "fg $f on bg $b: \"$ch\" @got, expected \"$letter\" @want\n"
          if $ch ne $letter || "@got" ne "@want";
      }
    }' "$1"
}

for terminal in tmux-256color:16 xterm:8 vt100:0; do
  name="${terminal%:*}" kind="${terminal#*:}"
  infocmp "$name" >/dev/null 2>&1 || { echo "skip: no terminfo for $name"; continue; }
  e2e_start "TERM=$name" "$E2E_BUILD/rvtest_terminal" colours
  e2e_wait_for "Colours: q ends"
  wrong="$(e2e_tmux capture-pane -p -e -N -S 0 -E 15 | check_chart "$kind")"
  [ -z "$wrong" ] || e2e_fail "TERM=$name shows colours wrongly:"$'\n'"$wrong"
  e2e_keys q
  e2e_expect_gone 0
done
echo "ok: colours"
