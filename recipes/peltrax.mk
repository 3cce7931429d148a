# Make rules for peltrax: each object becomes its code image and relocation table.
#
#   include peltrax.mk        (or copy the lines below)
#   all: boot.bin boot.rel    (boot.obj, from any rule of yours, becomes both)
#
# peltrax creates both outputs before it reads the object, so a run that fails leaves them in
# place, and without .DELETE_ON_ERROR the next build would take them for up to date.
# .DELETE_ON_ERROR makes Make delete a failed recipe's targets; it holds for the whole makefile.
# A missing cut marker ends peltrax with status 1: a failure here too, so its outputs go as well.

PELTRAX ?= peltrax

.DELETE_ON_ERROR:

# Two targets of one pattern rule are made together by one run of the recipe.
%.bin %.rel: %.obj
	$(PELTRAX) $< $*.bin $*.rel
